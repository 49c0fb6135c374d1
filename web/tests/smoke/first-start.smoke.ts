// A fresh terminal in the real program: the start-up gate asks for the role, the server role
// starts the data server beside the program and waits for it, and the gate reaches sign-in.
// The pages' data server address is 127.0.0.1:8090 as shipped, so this suite uses that port.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDisplay, startQuenzo, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
const healthy = async () => {
  try {
    return (await fetch("http://127.0.0.1:8090/api/health")).ok;
  } catch {
    return false;
  }
};

describe("first start of a server terminal", () => {
  let stopDisplay = () => {};
  let app: RunningApp;

  beforeAll(async () => {
    if (await healthy()) throw new Error("something already serves on 127.0.0.1:8090");
    const display = await startDisplay();
    stopDisplay = display.stop;
    app = await startQuenzo(binary, display.display);
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
  });

  it("asks for the role, starts the data server and reaches sign-in", async () => {
    await waitFor("the role choice", () =>
      app.cdp.evaluate<boolean>(`!!document.querySelector('[data-testid="gate-mode"]')`),
    );
    await app.cdp.evaluate(`(() => {
      const server = [...document.querySelectorAll('[role="radio"]')]
        .find((b) => b.textContent.includes("Server"));
      server.click();
    })()`);
    await waitFor("the choice to register", () =>
      app.cdp.evaluate<boolean>(`!document.querySelector(".gate-continue").disabled`),
    );
    await app.cdp.evaluate(`document.querySelector(".gate-continue").click()`);
    await waitFor(
      "the sign-in step",
      () => app.cdp.evaluate<boolean>(`!!document.querySelector('[data-testid="signin-step"]')`),
      60_000,
    );
    expect(await healthy()).toBe(true);
    const role = join(app.home, "data", "app_mode.json");
    expect(existsSync(role)).toBe(true);
    expect(readFileSync(role, "utf8")).toBe('{\n  "server_mode": true\n}');
  }, 90_000);

  it("stops the data server when the program ends", async () => {
    await app.stop();
    await waitFor("the port to close", async () => !(await healthy()) || undefined, 10_000);
  });
});
