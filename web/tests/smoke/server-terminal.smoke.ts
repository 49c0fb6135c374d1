// The real program as a server terminal: it launches the data server beside it, the superuser
// password never shows in a process list or the log, and the server ends with the program.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freePort, startDisplay, startQuenzo, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
const healthy = async (port: number) => {
  try {
    return (await fetch(`http://127.0.0.1:${port}/api/health`)).ok;
  } catch {
    return false;
  }
};

describe("Quenzo as a server terminal", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  let port = 0;

  beforeAll(async () => {
    const display = await startDisplay();
    stopDisplay = display.stop;
    port = await freePort();
    app = await startQuenzo(binary, display.display, { serverOnPort: port });
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
  });

  it("launches its data server at start and keeps the superuser secret out of sight", async () => {
    await waitFor("the data server", () => healthy(port), 60_000);
    const processes = execFileSync("ps", ["-eo", "args"]).toString();
    expect(processes).toMatch(new RegExp(`pocketbase serve --http=0\\.0\\.0\\.0:${port}`));

    const secretFile = join(app.home, ".config", "com.dorvask.quenzo", "superuser.json");
    expect(existsSync(secretFile)).toBe(true);
    const { password } = JSON.parse(readFileSync(secretFile, "utf8"));
    expect(password).toHaveLength(10);
    expect(processes).not.toContain(password);
    const log = readFileSync(
      join(app.home, "state", "com.dorvask.quenzo", "logs", "quenzo.log"),
      "utf8",
    );
    expect(log).toContain("[Main] Server mode \u2014 calling PocketBase launch sequence...");
    expect(log).toContain("[PB] Superadmin account is ready.");
    expect(log).not.toContain(password);
  });

  it("stops the data server when the program ends", async () => {
    const home = app.home;
    await app.stop();
    // The child is signalled at exit and closes its listener at once; it may take a moment more
    // to finish its last writes.
    expect(await healthy(port)).toBe(false);
    await waitFor(
      "the data server to end",
      () => !execFileSync("ps", ["-eo", "args"]).toString().includes(join(home, "data")),
      10_000,
    );
  });
});
