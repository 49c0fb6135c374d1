// A failed exit backup in the real program, told after the next start: the backup folder is gone
// (a stick pulled) when the window is closed, the exit backup fails, and on the next start the
// administrator finds the reason on the dashboard after signing in, once.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { firstAdminPassword, pageDriver, startServerTerminal, testId } from "./pageDriver";
import { closeAndConfirmExit, startDisplay, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";

describe("a failed exit backup in the real program", () => {
  let stopDisplay = () => {};
  let display = "";
  let app: RunningApp;
  let answersFile = "";
  const { evaluate, shows, signIn } = pageDriver(() => app);
  const invoke = (command: string, args: unknown = {}) =>
    app.cdp.evaluate<{ ok?: unknown; error?: string }>(
      `window.__QUENZO__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
        `.then((v) => ({ ok: v ?? null }), (e) => ({ error: String(e) }))`,
    );
  // Each run on a display of its own, as a terminal's next start gets a fresh session.
  const start = async () => {
    stopDisplay();
    const screen = await startDisplay();
    stopDisplay = screen.stop;
    display = screen.display;
    if (answersFile) rmSync(dirname(answersFile), { recursive: true, force: true });
    answersFile = join(mkdtempSync(join(tmpdir(), "quenzo-dialogs-")), "answers.json");
    writeFileSync(answersFile, "[]");
    ({ app } = await startServerTerminal(binary, display, {
      env: { QUENZO_TEST_DIALOG_ANSWERS: answersFile },
    }));
    await waitFor("the bridge", () => app.cdp.evaluate<boolean>("!!window.__QUENZO__"));
  };

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    if (answersFile) rmSync(dirname(answersFile), { recursive: true, force: true });
  });

  let lastOutcome = "";
  it("fails at the close when the backup folder is gone", async () => {
    await start();
    await shows("the sign-in form", testId("signin-form"), 60_000);
    const stick = join(app.home, "stick");
    mkdirSync(stick);
    writeFileSync(answersFile, JSON.stringify([stick]));
    expect((await invoke("pick_backup_folder")).ok).toBe(stick);
    expect(
      (await invoke("set_auto_backup_config", { enabled: true, folder: stick })).error,
    ).toBeUndefined();
    rmSync(stick, { recursive: true });
    expect(await closeAndConfirmExit(app)).toBe(0);
    lastOutcome = readFileSync(join(app.home, "data", "auto_backup_last.json"), "utf8");
    expect(JSON.parse(lastOutcome)).toMatchObject({ status: "error" });
    await app.stop();
  }, 120_000);

  it("is told on the dashboard after the administrator signs in, once", async () => {
    await start();
    // The next start of the same terminal finds the outcome its last close left.
    writeFileSync(join(app.home, "data", "auto_backup_last.json"), lastOutcome);
    await signIn(await firstAdminPassword(app));
    await shows("the exit backup's notice", testId("auto-backup-notice"));
    expect(await evaluate<string>(`${testId("auto-backup-notice")}.textContent`)).toMatch(
      /^The automatic backup on last exit failed: the backup folder could not be found \(is the stick plugged in\?\)/,
    );
    // Seen: the host forgets it, so the next visit shows nothing.
    const forgotten = JSON.stringify({ ok: { auto_backup: null, restore_recovery: null } });
    await waitFor("the notice seen", async () =>
      JSON.stringify(await invoke("get_backup_notices")) === forgotten ? true : undefined,
    );
  }, 180_000);
});
