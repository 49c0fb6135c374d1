// The device tabs of the settings page in the real program: the customer display's "Send Test"
// on a pseudo-terminal, and a drawer pulse through one printer of the cash drawer's list, sent to
// a TCP listener on 127.0.0.1.
import PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hexPty, printerListener } from "./deviceStandIns";
import { firstAdminPassword, pageDriver, startServerTerminal, testId } from "./pageDriver";
import { startDisplay, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
const hex = (text: string) => Buffer.from(text, "latin1").toString("hex");

describe("device tabs of the settings page", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  let pty: Awaited<ReturnType<typeof hexPty>>;
  let listener: Awaited<ReturnType<typeof printerListener>>;
  let server: PocketBase;
  let printerId = "";
  let adminPassword = "";
  const { evaluate, shows, click, signIn } = pageDriver(() => app);

  const openTab = async (tab: string) => {
    await evaluate(`(() => {
      history.pushState(null, "", "/settings/pos?tab=${tab}");
      dispatchEvent(new PopStateEvent("popstate"));
    })()`);
    await shows(`the ${tab} tab`, testId(`settings-section-${tab}`));
  };
  // A button of the tab by its English text, whichever capitals the dictionary gives it.
  const button = (tab: string, label: string) =>
    `[...${testId(`settings-section-${tab}`)}.querySelectorAll("button")].find((b) => b.textContent.trim().toLowerCase() === ${JSON.stringify(label.toLowerCase())})`;

  beforeAll(async () => {
    // The pty is not a port the listing finds: the terminal keeps it as its chosen port.
    pty = await hexPty();
    listener = await printerListener();
    const screen = await startDisplay();
    stopDisplay = screen.stop;
    let url: string;
    ({ app, url } = await startServerTerminal(binary, screen.display, {
      local: { customerDisplayPort: pty.device },
    }));
    await shows("the sign-in form", testId("signin-form"), 60_000);
    adminPassword = await firstAdminPassword(app);
    // The receipt printer the drawer hangs on, as the printers tab would have stored it.
    server = new PocketBase(url);
    await server.collection("users").authWithPassword("admin@staff.quenzo.local", adminPassword);
    printerId = (
      await server.collection("settings_printers").create({
        name: "Till printer",
        type: "receipt",
        connection: "network",
        ipAddress: "127.0.0.1",
        port: listener.port,
        isEnabled: true,
      })
    ).id;
    await signIn(adminPassword);
  }, 180_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    pty?.process.kill();
    listener?.server.close();
  });

  it("sends the two test lines centred to the display's serial port", async () => {
    await openTab("customer-display");
    await click("Send Test", button("customer-display", "Send Test"));
    // ESC @, then each line padded to the display's 20 columns, the odd space on the right.
    const frame = "1b40" + hex("    Hello World     ") + hex("  Testing Display   ");
    await waitFor("the test frame", () => pty.received().length >= frame.length || undefined);
    expect(pty.received()).toBe(frame);
    await waitFor("the logged success", () =>
      evaluate<boolean>(
        `${testId("display-logs")}.textContent.includes("Test connection to ${pty.device} succeeded.")`,
      ),
    );
  }, 60_000);

  it("opens the drawer through one printer of the list and logs the test", async () => {
    await openTab("cash-drawer");
    const entry = testId(`drawer-printer-net:${printerId}`);
    await shows("the till printer in the list", entry);
    await click("the printer's Test", `${entry}.closest("li").lastElementChild`);
    await waitFor("the pulse", () => listener.jobs.length === 1 || undefined, 30_000);
    expect(listener.jobs[0].toString("hex")).toBe("1b70000808");
    await waitFor("the OK badge", () => evaluate<boolean>(`${entry}.textContent.includes("✓ OK")`));
    const logs = await server.collection("drawer_open_logs").getFullList();
    expect(logs.map((l) => [l.source, l.result])).toEqual([["test", "success"]]);
  }, 60_000);
});
