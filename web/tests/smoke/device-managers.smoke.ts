// The page's customer display and cash drawer managers in the real program: the settings store
// enables the display on a pty and opens the drawer through a print-server queue and over TCP.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hexPty, startWithPrinter, type ProgramWithPrinter } from "./deviceStandIns";
import { waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
const PULSE = [0x1b, 0x70, 0x00, 0x08, 0x08];
const text = (s: string) => Buffer.from(s, "latin1").toString("hex");

describe("the device managers in the program", () => {
  let program: ProgramWithPrinter | undefined;
  let app: RunningApp;
  let printer: ProgramWithPrinter["printer"];
  const evaluate = <T>(expression: string) => app.cdp.evaluate<T>(expression);

  beforeAll(async () => {
    program = await startWithPrinter(binary, "Drawer_Raw");
    ({ app, printer } = program);
    // The page's own settings store, found among its live functions, so the test calls the very
    // instance the screens use (the bundle exports nothing to reach it by).
    const functionProto = await app.cdp.send("Runtime.evaluate", {
      expression: "Function.prototype",
    });
    const store = await waitFor("the settings store", async () => {
      const all = await app.cdp.send("Runtime.queryObjects", {
        prototypeObjectId: functionProto.result.objectId,
      });
      const found = await app.cdp.send("Runtime.callFunctionOn", {
        objectId: all.objects.objectId,
        functionDeclaration: `function () {
          const store = this.find((f) => {
            try { return typeof f.getState().setCustomerDisplaySettings === "function"; }
            catch { return false; }
          });
          window.__smokeSettingsStore = store;
          return !!store;
        }`,
        returnByValue: true,
      });
      return found.result.value === true || undefined;
    });
    expect(store).toBe(true);
  }, 120_000);

  afterAll(async () => {
    await program?.stop();
  });

  const settings = (action: string, patch: Record<string, unknown>) =>
    evaluate(
      `window.__smokeSettingsStore.getState().${action}(${JSON.stringify(patch)})` +
        `.then(() => "ok", (e) => String(e))`,
    );

  it("greets on the customer display and keeps it alive", async () => {
    const pty = await hexPty();
    try {
      expect(
        await settings("setCustomerDisplaySettings", {
          customerDisplayEnabled: true,
          customerDisplayPort: pty.device,
          customerDisplayBaudRate: 9600,
          customerDisplayParity: "none",
          customerDisplayDataBits: 8,
          customerDisplayStopBits: 1,
          customerDisplayEncoding: "utf-8",
          customerDisplayWelcomeLine1: "Welcome to",
          customerDisplayWelcomeLine2: "Quenzo POS",
        }),
      ).toBe("ok");
      const greeting = "1b400c" + "1b40" + text("     Welcome to          Quenzo POS     ");
      await waitFor(
        "the heartbeat",
        () => pty.received().length > greeting.length || undefined,
        20_000,
      );
      expect(pty.received().slice(0, greeting.length + 2)).toBe(greeting + "00");
      expect(await settings("setCustomerDisplaySettings", { customerDisplayEnabled: false })).toBe(
        "ok",
      );
    } finally {
      pty.process.kill();
    }
  }, 60_000);

  it("opens the drawer through a print-server queue and over TCP with ESC p", async () => {
    const chunk = readdirSync(join("out", "assets")).find((f) =>
      /^cashDrawerManager-.*\.js$/.test(f),
    );
    expect(chunk).toBeDefined();
    const open = () =>
      evaluate(`import("/assets/${chunk}").then((m) => Object.values(m).find((v) =>
        v && typeof v.open === "function" && typeof v.configure === "function"))
        .then((drawer) => drawer.open({ source: "manual", cashierName: "smoke" }))
        .then(() => "ok", (e) => String(e))`);

    expect(
      await settings("setCashDrawerSettings", {
        cashDrawerEnabled: true,
        cashDrawerConnectionType: "printer_trigger",
        cashDrawerAssociatedPrinterId: "sys:Drawer_Raw",
        cashDrawerPrinterHost: "",
      }),
    ).toBe("ok");
    expect(await open()).toBe("ok");
    await waitFor("the spooled pulse", () => printer.jobs.length === 1 || undefined, 20_000);
    expect([...printer.jobs[0]]).toEqual(PULSE);

    expect(
      await settings("setCashDrawerSettings", {
        cashDrawerConnectionType: "network",
        cashDrawerAssociatedPrinterId: "",
        cashDrawerPrinterHost: "127.0.0.1",
        cashDrawerPrinterPort: printer.port,
      }),
    ).toBe("ok");
    expect(await open()).toBe("ok");
    await waitFor("the TCP pulse", () => printer.jobs.length === 2 || undefined);
    expect([...printer.jobs[1]]).toEqual(PULSE);
  }, 60_000);
});
