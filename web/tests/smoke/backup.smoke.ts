// The real program's backup commands called from its page on a server terminal: a backup of
// the data server's data written and validated; restores refused without a member's PIN grant or
// outside the backup folders, one restored with its seven stages and a damaged one rolled back;
// a review whose archive fails its check leaving the live data writable; the last exit backup
// kept restorable by a restore; and the exit backup written when the window is closed.
import { execFileSync } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { RESTORE_STEPS } from "../../backup/backupApi";
import {
  closeAndConfirmExit,
  freePort,
  startDisplay,
  startQuenzo,
  waitFor,
  type RunningApp,
} from "./quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";

type Manifest = {
  app: string;
  file_name: string;
  counts: Record<string, number>;
  total_records: number;
  pb_backup_sha256: string;
};

describe("Quenzo's backups from the page", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  let display = "";
  let base = "";
  let token = "";
  let itemId = "";
  // The host's pickers answer from this file; the automatic backup takes only a folder picked.
  const answersFile = join(mkdtempSync(join(tmpdir(), "quenzo-dialogs-")), "answers.json");
  writeFileSync(answersFile, "[]");

  const invoke = (command: string, args: unknown = {}) =>
    app.cdp.evaluate<{ ok?: unknown; error?: string }>(
      `window.__QUENZO__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
        `.then((v) => ({ ok: v ?? null }), (e) => ({ error: String(e) }))`,
    );

  const api = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(base + path, {
      method,
      headers: { Authorization: token, "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };
  const steps: string[] = [];
  // The host's own superuser, as the exit backup signs in; again after each restore, which
  // launches the data server anew.
  const signInAsSuperuser = async () => {
    const secret = join(app.home, ".config", "com.dorvask.quenzo", "superuser.json");
    const { identity, password } = JSON.parse(readFileSync(secret, "utf8"));
    token = await waitFor("the superuser", async () => {
      const res = await fetch(`${base}/api/collections/_superusers/auth-with-password`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ identity, password }),
      });
      return res.ok ? ((await res.json()) as { token: string }).token : undefined;
    });
  };
  // The built-in administrator confirms a restore with the PIN, as the restore screen does.
  const grantRestore = async () => {
    const initial = join(app.home, ".config", "com.dorvask.quenzo", "initial-admin.json");
    const { password, pin } = JSON.parse(readFileSync(initial, "utf8"));
    const login = await fetch(`${base}/api/collections/users/auth-with-password`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ identity: "admin@staff.quenzo.local", password }),
    });
    expect(login.status).toBe(200);
    const { token: member } = (await login.json()) as { token: string };
    const verified = await fetch(`${base}/api/admin/backup/verify-pin`, {
      method: "POST",
      headers: { Authorization: member, "Content-Type": "application/json" },
      body: JSON.stringify({ pin }),
    });
    expect(await verified.json()).toEqual({ ok: true, hasPin: true });
  };
  const itemTitle = async () =>
    (await api("GET", `/api/collections/smoke_items/records/${itemId}`)).title;

  beforeAll(async () => {
    const screen = await startDisplay();
    stopDisplay = screen.stop;
    display = screen.display;
    const port = await freePort();
    base = `http://127.0.0.1:${port}`;
    app = await startQuenzo(binary, display, {
      serverOnPort: port,
      env: { QUENZO_TEST_DIALOG_ANSWERS: answersFile },
    });
    await waitFor("the bridge", () => app.cdp.evaluate<boolean>("!!window.__QUENZO__"));
    await waitFor(
      "the data server",
      async () => (await fetch(`${base}/api/health`).catch(() => undefined))?.ok,
      60_000,
    );
    await signInAsSuperuser();
    await app.cdp.send("Runtime.enable");
    app.cdp.on("Runtime.consoleAPICalled", (p) => {
      if (p.args?.[0]?.value === "backup-progress") steps.push(p.args[1]?.value);
    });
    await app.cdp.evaluate(`window.__QUENZO__.listen("backup-progress", (e) =>
      console.log("backup-progress", e.payload.step))`);
    await api("POST", "/api/collections", {
      name: "smoke_items",
      type: "base",
      fields: [{ name: "title", type: "text" }],
    });
    itemId = (await api("POST", "/api/collections/smoke_items/records", { title: "as backed up" }))
      .id;
  }, 120_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
  });

  it("writes a backup file of the prepared archive and validates it", async () => {
    const folder = join(app.home, "usb");
    // The room is asked first, as the backup screen does: a missing folder, then room enough.
    expect((await invoke("check_backup_room", { targetFolder: folder })).error).toBe(
      "backup_folder_missing: The selected backup folder does not exist.",
    );
    mkdirSync(folder);
    expect(await invoke("check_backup_room", { targetFolder: folder })).toEqual({ ok: null });
    const prepared = await api("POST", "/api/admin/backup/prepare", {});
    expect(prepared.createdAt).toMatch(/^\d{4}-\d\d-\d\dT/);
    const written = await invoke("finalize_backup", {
      args: {
        targetFolder: folder,
        outName: "evening",
        backupFile: prepared.backupFile,
        createdAt: prepared.createdAt,
        pbVersion: prepared.pbVersion,
        counts: prepared.counts,
        totalRecords: prepared.total,
      },
    });
    expect(written.error).toBeUndefined();
    const manifest = written.ok as Manifest;
    expect(manifest.file_name).toBe("evening.qbk");
    expect(manifest.total_records).toBe(prepared.total);
    expect(manifest.counts.images).toBe(0);
    expect(existsSync(join(app.home, "data", "pb_data", "backups", prepared.backupFile))).toBe(
      false,
    );

    const checked = await invoke("validate_backup", { qbkPath: join(folder, "evening.qbk") });
    expect(checked.ok).toEqual(manifest);
  });

  it("restores only with the data server's grant and only from the backup folders", async () => {
    await api("PATCH", `/api/collections/smoke_items/records/${itemId}`, { title: "changed" });
    // No member confirmed this restore with a PIN: nothing is touched.
    const refused = await invoke("restore_backup", {
      qbkPath: join(app.home, "usb", "evening.qbk"),
    });
    expect(refused.error).toBe(
      "restore_not_granted: The restore was not confirmed with a security PIN. Enter your PIN and try again.",
    );
    // A file no picker answered, outside every backup folder.
    const stray = join(app.home, "stray.qbk");
    copyFileSync(join(app.home, "usb", "evening.qbk"), stray);
    expect((await invoke("restore_backup", { qbkPath: stray })).error).toBe(
      'restore_path_refused: This backup file cannot be restored from here. Choose it with "Choose a backup file" and try again.',
    );
    expect(steps).toEqual([]);
    expect(await itemTitle()).toBe("changed");
  });

  it("restores with a member's PIN grant, reporting each stage", async () => {
    await grantRestore();
    const restored = await invoke("restore_backup", {
      qbkPath: join(app.home, "usb", "evening.qbk"),
    });
    expect(restored.error).toBeUndefined();
    expect(restored.ok).toMatchObject({ ok: true, warnings: [] });
    await waitFor(
      "the last stage's event",
      () => steps.length === RESTORE_STEPS.length || undefined,
      5_000,
    );
    expect(steps).toEqual(RESTORE_STEPS);
    await signInAsSuperuser();
    expect(await itemTitle()).toBe("as backed up");
  });

  it("rolls a damaged backup back and leaves the data intact", async () => {
    await api("PATCH", `/api/collections/smoke_items/records/${itemId}`, { title: "kept" });
    // A data archive with an entry that would land outside the data folder.
    // In the data root's backups folder, where a restore may read without a picker.
    mkdirSync(join(app.home, "data", "backups"), { recursive: true });
    const damaged = join(app.home, "data", "backups", "damaged.qbk");
    execFileSync("python3", [
      "-c",
      `import io, json, sys, zipfile
inner = io.BytesIO()
with zipfile.ZipFile(inner, "w") as z:
    z.writestr("data.db", "x")
    z.writestr("../escape.txt", "x")
manifest = {"app": "Quenzo POS", "format_version": 1, "app_version": "2.0.1", "pb_version": "1",
            "created_at": "2026-01-01T00:00:00Z", "counts": {}, "total_records": 0,
            "pb_backup_sha256": "", "file_name": ""}
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("manifest.json", json.dumps(manifest))
    z.writestr("pb_backup.zip", inner.getvalue())`,
      damaged,
    ]);
    await grantRestore();
    steps.length = 0;
    const failed = await invoke("restore_backup", { qbkPath: damaged });
    expect(failed.error).toMatch(
      /^restore_rolled_back: Restore failed and your data was rolled back: Could not unpack the database: /,
    );
    expect(steps).toEqual(["validating", "safety_snapshot", "stopping", "restoring_database"]);
    await signInAsSuperuser();
    expect(await itemTitle()).toBe("kept");
    expect(existsSync(join(app.home, "data", "escape.txt"))).toBe(false);
  });

  it("leaves the live data writable when a review's archive fails its check", async () => {
    const returnPoint = join(app.home, "usb", "evening.qbk");
    expect(
      (
        await invoke("set_review_state", {
          reviewing: true,
          exerciseName: "2025",
          returnQbkPath: returnPoint,
        })
      ).error,
    ).toBeUndefined();
    // A pulled stick's half-written archive, in the data root's backups folder.
    const broken = join(app.home, "data", "backups", "archive-2025.qbk");
    writeFileSync(broken, "PK\x03\x04 half an archive");
    await grantRestore();
    steps.length = 0;
    expect((await invoke("restore_backup", { qbkPath: broken })).error).toBeTruthy();
    expect(steps).toEqual(["validating"]);
    // No review is left behind, and a sale's write still goes through.
    expect(await invoke("get_review_state")).toEqual({ ok: null });
    await api("PATCH", `/api/collections/smoke_items/records/${itemId}`, { title: "still live" });
    expect(await itemTitle()).toBe("still live");
  });

  it("keeps the last exit backup restorable after a restore", async () => {
    const folder = join(app.home, "auto");
    mkdirSync(folder);
    writeFileSync(answersFile, JSON.stringify([folder]));
    expect((await invoke("pick_backup_folder")).ok).toBe(folder);
    expect(
      (await invoke("set_auto_backup_config", { enabled: true, folder })).error,
    ).toBeUndefined();
    // The exit backup of the data as it was at the last close.
    copyFileSync(join(app.home, "usb", "evening.qbk"), join(folder, "quenzo-autobackup.qbk"));
    await grantRestore();
    const restored = await invoke("restore_backup", {
      qbkPath: join(app.home, "usb", "evening.qbk"),
    });
    expect(restored.error).toBeUndefined();
    const kept = (restored.ok as { kept_backup: string }).kept_backup;
    expect(kept).toMatch(/\/auto\/quenzo-autobackup-before-restore-\d+\.qbk$/);
    expect((await invoke("validate_backup", { qbkPath: kept })).error).toBeUndefined();
    expect(existsSync(join(folder, "quenzo-autobackup.qbk"))).toBe(false);
    await signInAsSuperuser();
  });

  it("writes quenzo-autobackup.qbk when the window is closed", async () => {
    const folder = join(app.home, "auto");
    expect(await closeAndConfirmExit(app)).toBe(0);
    const outcome = JSON.parse(
      readFileSync(join(app.home, "data", "auto_backup_last.json"), "utf8"),
    );
    expect(outcome).toEqual({ status: "ok", error: "", file: "quenzo-autobackup.qbk" });
    expect(existsSync(join(folder, "quenzo-autobackup.qbk"))).toBe(true);
    // The restored data's exit backup did not replace the one kept before the restore.
    const kept = readdirSync(folder).filter((name) =>
      name.startsWith("quenzo-autobackup-before-restore-"),
    );
    expect(kept).toHaveLength(1);
    expect(readFileSync(join(folder, kept[0]))).toEqual(
      readFileSync(join(app.home, "usb", "evening.qbk")),
    );
  });
});
