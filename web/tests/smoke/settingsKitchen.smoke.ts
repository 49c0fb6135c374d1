// The settings page in the real program: a kitchen printer registered on the kitchen tab, pointed
// at a TCP listener on 127.0.0.1, and its "Test Printer" ticket arriving there.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { printerListener } from "./deviceStandIns";
import { firstAdminPassword, pageDriver, startServerTerminal, testId } from "./pageDriver";
import { startDisplay, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";

describe("kitchen printer test from the settings page", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  let listener: Awaited<ReturnType<typeof printerListener>>;
  let adminPassword = "";
  const { evaluate, shows, click, signIn } = pageDriver(() => app);

  /** Replaces a field's text as typing would, then leaves the field (which saves it). */
  const fill = async (what: string, element: string, text: string) => {
    await click(what, element);
    await evaluate(`${element}.select()`);
    await app.cdp.send("Input.insertText", { text });
    await evaluate(`${element}.blur()`);
  };
  // A select of the kit, found by its field's label.
  const choose = async (label: string, option: string) => {
    await click(
      label,
      `document.getElementById([...document.querySelectorAll("label")].find((l) => l.textContent.trim() === ${JSON.stringify(label)})?.htmlFor)`,
    );
    await click(
      option,
      `[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === ${JSON.stringify(option)})`,
    );
  };
  const cardText = () => evaluate<string>(`${testId("kitchen-printer-toggle")}?.textContent ?? ""`);

  beforeAll(async () => {
    listener = await printerListener();
    const screen = await startDisplay();
    stopDisplay = screen.stop;
    ({ app } = await startServerTerminal(binary, screen.display));
    await shows("the sign-in form", testId("signin-form"), 60_000);
    adminPassword = await firstAdminPassword(app);
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    listener?.server.close();
  });

  it("prints TEST ITEM under the TEST PRINT heading on a network kitchen printer", async () => {
    await signIn(adminPassword);

    await evaluate(`(() => {
      history.pushState(null, "", "/settings/pos?tab=kitchen");
      dispatchEvent(new PopStateEvent("popstate"));
    })()`);
    await shows("the kitchen tab", testId("settings-section-kitchen"));
    await click("Add First Printer", testId("add-kitchen-printer"));
    await click("the new printer's card", testId("kitchen-printer-toggle"));
    await choose("Connection", "Network");
    await waitFor("the network connection", async () => (await cardText()).includes(":9100"));
    await fill("the IP address", testId("kitchen-printer-ip"), "127.0.0.1");
    await fill("the port", testId("kitchen-printer-port"), String(listener.port));
    await waitFor("the address saved", async () =>
      (await cardText()).includes(`127.0.0.1:${listener.port}`),
    );
    await click("Test Printer", testId("kitchen-printer-test"));
    await waitFor("the test ticket", () => listener.jobs.length === 1 || undefined, 30_000);
    const text = printedTexts(decodeEscPos(listener.jobs[0])).join("\n");
    expect(text).toContain("TEST ITEM");
    expect(text).toContain("TEST PRINT");
  }, 120_000);
});
