// The real program under Xvfb, driven over the DevTools protocol of its web view: the window,
// the compiled-in pages and every route, with no page error anywhere.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { appRoutes } from "../../app/routes";
import {
  smokeResultsDir,
  startDisplay,
  startQuenzo,
  waitFor,
  windowProperties,
  type RunningApp,
} from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";

describe("Quenzo under Xvfb", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  const problems: string[] = [];

  beforeAll(async () => {
    if (!binary) throw new Error("QUENZO_BIN names the program to test");
    const display = await startDisplay();
    stopDisplay = display.stop;
    app = await startQuenzo(binary, display.display);
    app.cdp.on("Runtime.exceptionThrown", (p) =>
      problems.push(
        `exception: ${p.exceptionDetails?.exception?.description ?? p.exceptionDetails?.text}`,
      ),
    );
    app.cdp.on("Runtime.consoleAPICalled", (p) => {
      if (p.type === "error")
        problems.push(
          `console: ${JSON.stringify(p.args?.map((a: any) => a.value ?? a.description))}`,
        );
    });
    app.cdp.on("Log.entryAdded", (p) => {
      if (p.entry?.level === "error") problems.push(`log: ${p.entry.text} ${p.entry.url ?? ""}`);
    });
    await app.cdp.send("Runtime.enable");
    await app.cdp.send("Log.enable");
    await app.cdp.send("Page.enable");
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
  });

  it("opens the maximized Quenzo POS window on the start page from the asset table", async () => {
    await waitFor("the start page", () =>
      app.cdp.evaluate<boolean>(`!!document.querySelector('[data-testid="start-page"]')`),
    );
    // The window opens /index.html; the router shows it under its canonical address.
    expect(await app.cdp.evaluate<string>("location.href")).toBe("quenzo://app/");
    const props = await waitFor("the window's maximized state", () => {
      const p = windowProperties(app.display, "Quenzo POS");
      return p && p.includes("_NET_WM_STATE_MAXIMIZED_VERT") ? p : undefined;
    });
    expect(props).toContain("_NET_WM_STATE_MAXIMIZED_HORZ");

    const shot = await app.cdp.send("Page.captureScreenshot", { format: "png" });
    mkdirSync(smokeResultsDir, { recursive: true });
    writeFileSync(join(smokeResultsDir, "smoke-start.png"), Buffer.from(shot.data, "base64"));
  });

  it("has crypto.randomUUID and a secure context on its own origin", async () => {
    expect(await app.cdp.evaluate<boolean>("window.isSecureContext")).toBe(true);
    expect(await app.cdp.evaluate<string>("crypto.randomUUID()")).toMatch(/^[0-9a-f-]{36}$/);
    expect(await app.cdp.evaluate<string>("location.origin")).toBe("quenzo://app");
  });

  it("answers commands and delivers host events through the bridge", async () => {
    expect(await app.cdp.evaluate<string>("window.__QUENZO__.invoke('get_app_version')")).toBe(
      "2.0.1",
    );
    expect(
      await app.cdp.evaluate<string>(
        "window.__QUENZO__.invoke('no_such_command').then(() => 'resolved', (e) => e)",
      ),
    ).toBe("Command no_such_command not found");
    const payload = await app.cdp.evaluate(`new Promise(async (resolve) => {
      const stop = await window.__QUENZO__.listen("smoke-test", (e) => { stop(); resolve(e.payload); });
      await window.__QUENZO__.invoke("plugin:event|emit", { event: "smoke-test", payload: { n: 1 } });
    })`);
    expect(payload).toEqual({ n: 1 });
  });

  it("serves every route without a page error", async () => {
    for (const { path } of appRoutes) {
      const url = `quenzo://app${path === "/" ? "/index.html" : path}`;
      const loaded = app.cdp.once("Page.loadEventFired", 20_000);
      await app.cdp.send("Page.navigate", { url });
      await loaded;
      await waitFor(`route ${path} to render`, () =>
        app.cdp.evaluate<boolean>(`document.getElementById("root")?.childElementCount > 0`),
      );
      // Without a session every route leads to the start-up gate; let it settle before the next
      // visit, since a bridge reply that outlives its page is delivered to the next one. The
      // host answers in order, so a reply to one more call means the earlier ones are in.
      await waitFor(`route ${path} to settle`, () =>
        app.cdp.evaluate<boolean>(
          `!document.querySelector('[data-testid="gate-loading"], [data-testid="session-loading"]')`,
        ),
      );
      await app.cdp.evaluate("window.__QUENZO__.invoke('get_app_version')");
    }
    expect(problems).toEqual([]);
  }, 180_000);
});
