// The backup screen in the real program on a server terminal, driven as a person would: sign in,
// back up from the header's menu into the folder the picker answers, change a record, refuse a
// restore with a wrong PIN, restore with "RESTORE" and the PIN through its seven stages, and
// after the program relaunches itself sign in again and find the record as it was backed up.
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { RESTORE_STEPS } from "../../backup/backupApi";
import { LOGIN_SUFFIX } from "../../shell/access/loginIdentity";
import { pageDriver, startServerTerminal, testId } from "./pageDriver";
import { startDisplay, waitFor, type RunningApp } from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";

const MEMBER = "Nadia";
const CHANGED = "Nadia (changed)";
const STAGE_TEXTS = [
  "Validating backup…",
  "Creating a safety copy…",
  "Stopping services…",
  "Restoring database…",
  "Restoring files…",
  "Restoring settings…",
  "Finalizing…",
];

describe("the backup screen in the real program", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  let base = "";
  let scripts = "";
  let answersFile = "";
  let root: PocketBase;
  let memberId = "";
  let admin = { password: "", pin: "" };
  let backupPath = "";
  const stages: string[] = [];

  // The pickers answer from this list, read again at every question.
  const answers: (string | null)[] = [];
  const answer = (...paths: (string | null)[]) => {
    answers.push(...paths);
    writeFileSync(`${answersFile}.tmp`, JSON.stringify(answers));
    renameSync(`${answersFile}.tmp`, answersFile);
  };

  const { evaluate, shows, click, type, signIn } = pageDriver(() => app);
  const textOf = (element: string) =>
    evaluate<string | null>(`(${element})?.textContent.trim() ?? null`);

  const signInAsSuperuser = async () => {
    const secret = join(app.home, ".config", "com.dorvask.quenzo", "superuser.json");
    root = new PocketBase(base);
    await waitFor("the superuser", async () => {
      const { identity, password } = JSON.parse(readFileSync(secret, "utf8"));
      await root.collection("_superusers").authWithPassword(identity, password);
      return true;
    });
  };
  const memberName = async () => (await root.collection("users").getOne(memberId)).name;

  // The host's events of a restore, as the page receives them.
  const followRestoreStages = async () => {
    await app.cdp.send("Runtime.enable");
    app.cdp.on("Runtime.consoleAPICalled", (p) => {
      if (p.args?.[0]?.value === "backup-progress") stages.push(p.args[1]?.value);
    });
    await waitFor("the bridge", () => evaluate<boolean>("!!window.__QUENZO__"));
    await evaluate(`window.__QUENZO__.listen("backup-progress", (e) =>
      console.log("backup-progress", e.payload.step))`);
  };

  // Signs admin in through the sign-in screen; answers the names its employee list showed.
  const signInAdmin = () => signIn(admin.password);
  const openFromMenu = async (item: "Backup" | "Restore") => {
    await click(
      "the menu",
      `[...document.querySelectorAll('[data-testid="app-header"] button')]
      .find((b) => b.textContent.includes("Menu"))`,
    );
    await click(
      item,
      `[...document.querySelectorAll('[role="menuitem"]')]
      .find((b) => b.textContent.trim() === ${JSON.stringify(item)})`,
    );
    await shows("the backup screen", testId("backup-restore"));
    // A click while the dialog still animates open is lost, as a person's would not be.
    await waitFor("the dialog to settle", () =>
      evaluate<boolean>(`document.getAnimations().every((a) => a.playState !== "running")`),
    );
  };
  const closeScreen = async () => {
    await click("Close", `document.querySelector('[role="dialog"] [aria-label="Close"]')`);
    await waitFor("the screen to close", () => evaluate<boolean>(`!${testId("backup-restore")}`));
  };
  const chooseBackupFile = async () => {
    answer(backupPath);
    await click("Choose a backup file", testId("restore-choose"));
    await shows("the validated backup", testId("restore-confirm"));
    expect(await textOf(testId("restore-file"))).toBe(backupPath);
  };

  beforeAll(async () => {
    const screen = await startDisplay();
    stopDisplay = screen.stop;
    scripts = mkdtempSync(join(tmpdir(), "quenzo-dialogs-"));
    answersFile = join(scripts, "answers.json");
    ({ app, url: base } = await startServerTerminal(binary, screen.display, {
      env: { QUENZO_TEST_DIALOG_ANSWERS: answersFile },
    }));
    await followRestoreStages();
    // Sign-in shows once the page's own start of the data server is done; the host's start at
    // launch may still run beside it until then, saving the superuser anew (ending its tokens).
    await shows("the sign-in form", testId("signin-form"), 60_000);
    await signInAsSuperuser();
    memberId = (
      await root.collection("users").create({
        name: MEMBER,
        email: MEMBER.toLowerCase() + LOGIN_SUFFIX,
        password: "till-pass-1",
        passwordConfirm: "till-pass-1",
        role: "cashier",
        role_key: "cashier",
      })
    ).id;
    const initial = join(app.home, ".config", "com.dorvask.quenzo", "initial-admin.json");
    admin = JSON.parse(readFileSync(initial, "utf8"));
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    if (scripts) rmSync(scripts, { recursive: true, force: true });
  });

  it("backs up from the header's menu into the folder the picker answers", async () => {
    await signInAdmin();
    const folder = join(app.home, "usb");
    mkdirSync(folder);
    answer(folder);
    await openFromMenu("Backup");
    await click("Back Up Now", testId("backup-now"));
    await shows("the finished backup", testId("backup-done"), 60_000);
    const fileName = await evaluate<string>(
      `${testId("backup-done")}.querySelector("code").textContent`,
    );
    expect(fileName).toMatch(/^quenzo-backup-\d{8}-\d{6}\.qbk$/);
    backupPath = join(folder, fileName);
    expect(existsSync(backupPath)).toBe(true);
    await closeScreen();
  });

  it("refuses a restore with a wrong PIN and touches nothing", async () => {
    await root.collection("users").update(memberId, { name: CHANGED });
    await openFromMenu("Restore");
    await chooseBackupFile();
    await type("the confirmation", testId("restore-confirm"), "RESTORE");
    const wrong = admin.pin.slice(0, -1) + String((Number(admin.pin.at(-1)) + 1) % 10);
    await type("the PIN", testId("restore-pin"), wrong);
    await click("Replace all data & restore", testId("restore-run"));
    await shows("the refusal", testId("restore-error"));
    expect(await textOf(testId("restore-error"))).toBe("Incorrect security PIN.");
    expect(stages).toEqual([]);
    expect(await memberName()).toBe(CHANGED);
  });

  it("restores with RESTORE and the PIN through the seven stages, then relaunches", async () => {
    await chooseBackupFile();
    await type("the confirmation", testId("restore-confirm"), "RESTORE");
    await type("the PIN", testId("restore-pin"), admin.pin);
    // Every stage text the progress box shows, in order.
    await evaluate(`(() => {
      window.__stageTexts = [];
      new MutationObserver(() => {
        const text = document.querySelector('[data-testid="restore-progress"] p')?.textContent.trim();
        if (text && window.__stageTexts.at(-1) !== text) window.__stageTexts.push(text);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    })()`);
    await click("Replace all data & restore", testId("restore-run"));
    await shows("the finished restore", testId("restore-done"), 60_000);
    expect(await textOf(`${testId("restore-done")}.querySelector("strong")`)).toBe(
      "Restore complete",
    );
    expect(stages).toEqual(RESTORE_STEPS);
    const shown = await evaluate<string[]>("window.__stageTexts");
    expect(shown.length).toBeGreaterThan(0);
    expect(shown).toEqual(STAGE_TEXTS.filter((text) => shown.includes(text)));

    // The page asks the host to relaunch; the same process comes back with a new page.
    await app.reattach();
    expect(app.process.exitCode).toBeNull();
  }, 90_000);

  it("shows the record as it was backed up after signing in again", async () => {
    const names = await signInAdmin();
    expect(names).toContain(MEMBER);
    expect(names).not.toContain(CHANGED);
    await signInAsSuperuser();
    expect(await memberName()).toBe(MEMBER);
  }, 90_000);
});
