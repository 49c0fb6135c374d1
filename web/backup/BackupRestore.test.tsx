// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, type SentRequest } from "../shell/access/testing/fakeFetch";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { useLanguageStore } from "../i18n/translation";
import { useToastStore } from "../shell/providers/toast";
import { useSettingsStore } from "../settings/useSettingsStore";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);
vi.mock("./confirmFields", async (importOriginal) =>
  (await import("./testing/desktopHost")).recordedRestart(importOriginal),
);

const { BackupRestore } = await import("./BackupRestore");
const { useAutoBackupStore } = await import("./autoBackupStore");
const { restartAfter } = await import("./confirmFields");

const PREPARED = {
  backupFile: "pb_backup_1.zip",
  createdAt: new Date(2025, 2, 3, 14, 5, 9).toISOString(),
  pbVersion: "0.22",
  counts: { products: 12, orders: 1500 },
  total: 1512,
};
const MANIFEST = {
  app: "Quenzo POS",
  app_version: "2.0.1",
  created_at: new Date(2025, 2, 3, 14, 5, 9).toISOString(),
  counts: { products: 12, customers: 4, orders: 1500, images: 3 },
  total_records: 1519,
  file_name: "",
};

let server: ReturnType<typeof installFakeFetch>;
let fake: ReturnType<typeof installEventHost>;
let pinAnswer: { ok: boolean; hasPin: boolean };

function signIn(permissions: string[]) {
  useUserStore.setState({ currentUser: testMember({ permissions }) });
}

beforeEach(() => {
  desktopHost.inHost = true;
  vi.mocked(restartAfter).mockClear();
  useToastStore.setState({ toasts: [] });
  useSettingsStore.setState({ settingsLoaded: true });
  // The host's file owns the automatic backup's folder and switch.
  useAutoBackupStore.setState({ enabled: true, folder: "", loaded: true });
  pinAnswer = { ok: true, hasPin: true };
  server = installFakeFetch();
  server.answerWith((req: SentRequest) => {
    if (req.path === "/api/admin/backup/prepare") return { status: 200, body: PREPARED };
    if (req.path === "/api/admin/backup/verify-pin") return { status: 200, body: pinAnswer };
    return { status: 404, body: {} };
  });
  fake = installEventHost({
    get_data_root_info: () => ({
      path: "/srv/quenzo",
      source: "degraded",
      portable: false,
      note: "Using a temporary folder.",
    }),
    pick_backup_folder: () => null,
    set_auto_backup_config: () => null,
    check_backup_room: () => null,
    pick_backup_file: () => "/media/usb/quenzo-backup-20250303-140509.qbk",
    validate_backup: () => MANIFEST,
    finalize_backup: ({ args }) => ({
      ...MANIFEST,
      file_name: (args as { outName: string }).outName,
    }),
    restore_backup: () => {
      fake.emit("backup-progress", { step: "stopping", index: 3, total: 7 });
      return { ok: true, manifest: MANIFEST, warnings: [] };
    },
  });
  signIn([
    "settings.backup.create",
    "settings.backup.restore",
    "settings.backup.manage",
    "settings.exercise.manage",
  ]);
});

afterEach(() => {
  cleanup();
  useLanguageStore.setState({ language: "en" });
  fake.uninstall();
  vi.unstubAllGlobals();
});

const hostCommands = () => fake.commands().filter((c) => !c.startsWith("plugin:sql"));

describe("choosing what to do", () => {
  it("shows only the desktop notice outside the host", () => {
    desktopHost.inHost = false;
    render(<BackupRestore initialAction="restore" />);
    expect(screen.getByTestId("backup-desktop-only").textContent).toContain(
      "Available in the desktop app",
    );
    expect(screen.queryByTestId("restore-choose")).toBeNull();
  });

  it.each([
    [["settings.backup.restore"], ["backup-card-restore"]],
    [
      ["settings.backup.create", "settings.exercise.manage"],
      ["backup-card-backup", "backup-card-exercise"],
    ],
  ])("a member holding %j sees the cards %j", (permissions, cards) => {
    signIn(permissions);
    render(<BackupRestore />);
    const shown = ["backup-card-backup", "backup-card-restore", "backup-card-exercise"].filter(
      (id) => screen.queryByTestId(id),
    );
    expect(shown).toEqual(cards);
  });

  it("tells a member without any backup right that access is denied", () => {
    signIn([]);
    render(<BackupRestore />);
    expect(screen.getByTestId("backup-denied").textContent).toContain("Access Denied");
  });
});

describe("backing up", () => {
  it("ends quietly when the first folder choice is cancelled", async () => {
    render(<BackupRestore initialAction="backup" />);
    fireEvent.click(screen.getByTestId("backup-now"));
    await waitFor(() => expect(screen.getByTestId("backup-now")).toHaveProperty("disabled", false));
    expect(hostCommands()).toContain("pick_backup_folder");
    expect(hostCommands()).not.toContain("finalize_backup");
    expect(server.sent.map((r) => r.path)).not.toContain("/api/admin/backup/prepare");
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it("writes the archive into the default folder under the copy's local time", async () => {
    useAutoBackupStore.setState({ folder: "/media/usb" });
    render(<BackupRestore initialAction="backup" />);
    expect(await screen.findByTestId("backup-data-location")).toBeTruthy();
    expect(screen.getByText("Using a temporary folder.")).toBeTruthy();
    fireEvent.click(screen.getByTestId("backup-now"));
    await screen.findByTestId("backup-done");
    const finalize = fake.calls.find((c) => c.command === "finalize_backup");
    expect(finalize?.args).toEqual({
      args: {
        targetFolder: "/media/usb",
        outName: "quenzo-backup-20250303-140509.qbk",
        backupFile: "pb_backup_1.zip",
        createdAt: PREPARED.createdAt,
        pbVersion: "0.22",
        counts: PREPARED.counts,
        totalRecords: 1512,
      },
    });
    expect(hostCommands()).not.toContain("pick_backup_folder");
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Backup created",
      description: "quenzo-backup-20250303-140509.qbk",
    });
  });

  it("keeps a folder chosen on the first backup as the default", async () => {
    fake.answer("pick_backup_folder", () => Promise.resolve("/media/usb"));
    render(<BackupRestore initialAction="backup" />);
    fireEvent.click(screen.getByTestId("backup-now"));
    await screen.findByTestId("backup-done");
    await waitFor(() => expect(useAutoBackupStore.getState().folder).toBe("/media/usb"));
    expect(fake.calls.find((c) => c.command === "set_auto_backup_config")?.args).toEqual({
      enabled: true,
      folder: "/media/usb",
    });
    expect(screen.getByTestId("backup-folder").textContent).toBe("/media/usb");
  });

  const MIB = 1024 * 1024;
  it.each([
    [
      "en",
      "backup_folder",
      "Backup failed",
      "Not enough free space in the backup folder: 10 MB more are needed (150 MB needed, 140 MB free). Free some space there or choose another folder.",
    ],
    [
      "fr",
      "data",
      "Échec de la sauvegarde",
      "Pas assez d'espace libre sur le disque qui contient vos données : il manque 10 Mo (150 Mo nécessaires, 140 Mo libres). Libérez de l'espace sur cet ordinateur, puis réessayez.",
    ],
  ])(
    "in %s, a disk (%s) without room is refused before the data server writes a byte",
    async (language, disk, title, text) => {
      useLanguageStore.setState({ language });
      useAutoBackupStore.setState({ folder: "/media/usb" });
      fake.answer("check_backup_room", ({ targetFolder }) => {
        expect(targetFolder).toBe("/media/usb");
        return { disk, needed_bytes: 150 * MIB, free_bytes: 140.5 * MIB, missing_bytes: 9.5 * MIB };
      });
      render(<BackupRestore initialAction="backup" />);
      fireEvent.click(screen.getByTestId("backup-now"));
      expect((await screen.findByTestId("backup-error")).textContent).toBe(text);
      expect(server.sent.map((r) => r.path)).not.toContain("/api/admin/backup/prepare");
      expect(hostCommands()).not.toContain("finalize_backup");
      expect(useToastStore.getState().toasts[0]).toMatchObject({
        title,
        description: text,
        variant: "destructive",
      });
    },
  );

  it("says what a small backup takes and the margin kept beside it", async () => {
    useAutoBackupStore.setState({ folder: "/media/usb" });
    fake.answer("check_backup_room", () => ({
      disk: "backup_folder",
      needed_bytes: 61952,
      free_bytes: 40960,
      missing_bytes: 20992,
      backup_bytes: 56320,
      margin_bytes: 5632,
    }));
    render(<BackupRestore initialAction="backup" />);
    fireEvent.click(screen.getByTestId("backup-now"));
    expect((await screen.findByTestId("backup-error")).textContent).toBe(
      "Not enough free space in the backup folder: 1 MB more are needed (1 MB needed, 0 MB free). Free some space there or choose another folder. The backup takes about 0.05 MB, and 0.01 MB are kept free beside it.",
    );
  });

  it("shows the data server's message when the copy fails", async () => {
    useAutoBackupStore.setState({ folder: "/media/usb" });
    server.answerWith(() => ({
      status: 500,
      body: { error: "backup_failed", message: "cannot read pb_data: disk error" },
    }));
    render(<BackupRestore initialAction="backup" />);
    fireEvent.click(screen.getByTestId("backup-now"));
    expect((await screen.findByTestId("backup-error")).textContent).toBe(
      "cannot read pb_data: disk error",
    );
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Backup failed",
      variant: "destructive",
    });
  });
});

describe("restoring", () => {
  async function chooseAndFill(confirm: string, pin: string) {
    render(<BackupRestore initialAction="restore" />);
    fireEvent.click(screen.getByTestId("restore-choose"));
    await screen.findByTestId("restore-confirm");
    fireEvent.change(screen.getByTestId("restore-confirm"), { target: { value: confirm } });
    fireEvent.change(screen.getByTestId("restore-pin"), { target: { value: pin } });
  }
  const runButton = () => screen.getByTestId("restore-run") as HTMLButtonElement;
  const pinField = () => screen.getByTestId("restore-pin") as HTMLInputElement;

  it("enables the restore only with the word and a PIN of four digits", async () => {
    await chooseAndFill("restore ", "12a3");
    expect(pinField().value).toBe("123");
    expect(runButton().disabled).toBe(true);
    fireEvent.change(pinField(), { target: { value: "123456789" } });
    expect(pinField().value).toBe("12345678");
    expect(runButton().disabled).toBe(false);
    fireEvent.change(screen.getByTestId("restore-confirm"), { target: { value: "RESTOR" } });
    expect(runButton().disabled).toBe(true);
  });

  it("shows the archive's summary before asking for confirmation", async () => {
    await chooseAndFill("", "");
    const summary = screen.getByTestId("backup-summary").textContent ?? "";
    expect(summary).toContain("03/03/2025 14:05");
    expect(summary).toContain("v2.0.1");
    expect(summary).toContain("1,500");
    expect(summary).toContain("Total records: 1,519");
  });

  it.each([
    [{ ok: false, hasPin: true }, "Incorrect security PIN."],
    [
      { ok: false, hasPin: false },
      "No security PIN is set for your account. Set one first, then try again.",
    ],
  ])("refuses %j without calling the restore", async (answer, text) => {
    pinAnswer = answer;
    await chooseAndFill("RESTORE", "9999");
    fireEvent.click(runButton());
    expect((await screen.findByTestId("restore-error")).textContent).toBe(text);
    expect(hostCommands()).not.toContain("restore_backup");
    expect(screen.queryByTestId("restore-pin")).toBeNull();
    expect(server.sent.find((r) => r.path.endsWith("/verify-pin"))?.body).toEqual({ pin: "9999" });
    // The choose button starts over with an empty PIN.
    fireEvent.click(screen.getByTestId("restore-choose"));
    expect((await screen.findByTestId("restore-pin")).getAttribute("value")).toBe("");
  });

  it("says how long a locked PIN waits, without calling the restore", async () => {
    server.answerWith(() => ({
      status: 429,
      body: { error: "pin_locked", retryAfterSeconds: 600 },
    }));
    await chooseAndFill("RESTORE", "9999");
    fireEvent.click(runButton());
    expect((await screen.findByTestId("restore-error")).textContent).toBe(
      "Too many attempts. Try again in 10 minutes.",
    );
    expect(hostCommands()).not.toContain("restore_backup");
  });

  it("restores the chosen file, follows the host's stages and restarts six seconds later", async () => {
    await chooseAndFill("RESTORE", "1234");
    fireEvent.click(runButton());
    const done = await screen.findByTestId("restore-done");
    expect(done.textContent).toContain("Restore complete");
    expect(done.textContent).toContain("Reloading the app…");
    expect(fake.calls.find((c) => c.command === "restore_backup")?.args).toEqual({
      qbkPath: "/media/usb/quenzo-backup-20250303-140509.qbk",
    });
    expect(restartAfter).toHaveBeenCalledWith(6000);
  });

  it("shows each stage and its share of the way while the restore runs", async () => {
    let finish: (value: unknown) => void = () => {};
    fake.answer("restore_backup", () => new Promise((resolve) => (finish = resolve)));
    await chooseAndFill("RESTORE", "1234");
    fireEvent.click(runButton());
    const box = await screen.findByTestId("restore-progress");
    expect(box.textContent).toContain("Validating backup…");
    act(() => fake.emit("backup-progress", { step: "restoring_database", index: 4, total: 7 }));
    expect(box.textContent).toContain("Restoring database…");
    const bar = within(box).getByRole("progressbar");
    expect((bar.firstElementChild as HTMLElement).style.width).toBe("57%");
    expect((screen.getByTestId("backup-back") as HTMLButtonElement).disabled).toBe(true);
    await act(async () =>
      finish({
        ok: true,
        manifest: MANIFEST,
        warnings: ["Settings file could not be restored: busy"],
      }),
    );
    const done = await screen.findByTestId("restore-done");
    expect(done.textContent).toContain("Restored with warnings");
    expect(done.textContent).toContain("Settings file could not be restored: busy");
  });

  it.each([
    [
      "en",
      "Restore failed and your data was rolled back: disk full",
      "Restore failed and your data was rolled back: disk full",
    ],
    [
      "fr",
      "restore_rolled_back: Restore failed and your data was rolled back: disk full",
      "La restauration a échoué et vos données ont été remises comme avant. Le détail figure dans le journal du terminal.",
    ],
  ] as const)(
    "shows the host's failure (%s, %s) and hides the form until a file is chosen again",
    async (language, refusal, shown) => {
      useLanguageStore.setState({ language });
      fake.answer("restore_backup", () => Promise.reject(refusal));
      await chooseAndFill("RESTORE", "1234");
      fireEvent.click(runButton());
      expect((await screen.findByTestId("restore-error")).textContent).toBe(shown);
      expect(screen.queryByTestId("restore-run")).toBeNull();
      expect(restartAfter).not.toHaveBeenCalled();
    },
  );

  it("shows why a file does not validate", async () => {
    fake.answer("validate_backup", () => Promise.reject("This file is not a Quenzo backup."));
    render(<BackupRestore initialAction="restore" />);
    fireEvent.click(screen.getByTestId("restore-choose"));
    expect((await screen.findByTestId("restore-invalid")).textContent).toBe(
      "This file could not be validated: This file is not a Quenzo backup.",
    );
    expect(screen.queryByTestId("restore-run")).toBeNull();
  });
});

describe("a restore the last start found unfinished", () => {
  it.each([
    ["rolled_back", "Nothing was lost"],
    ["completed", "the restored data is in place"],
    ["failed", "contact support with this detail: pb_data.old_1 could not be put back"],
  ])("is told once on the screen (%s)", async (outcome, text) => {
    let note: unknown = { outcome, message: "pb_data.old_1 could not be put back" };
    fake.answer("take_restore_recovery", () => {
      const answer = note;
      note = null; // the host forgets the note as it answers
      return answer;
    });
    render(<BackupRestore />);
    const shown = await screen.findByTestId("restore-recovery");
    expect(shown.getAttribute("data-outcome")).toBe(outcome);
    expect(shown.textContent).toContain("The last start found an unfinished restore");
    expect(shown.textContent).toContain(text);

    cleanup();
    render(<BackupRestore />);
    const taken = () => hostCommands().filter((c) => c === "take_restore_recovery");
    await waitFor(() => expect(taken()).toHaveLength(2));
    expect(screen.queryByTestId("restore-recovery")).toBeNull();
  });
  it("gives a coded detail in the reader's language", async () => {
    useLanguageStore.setState({ language: "fr" });
    fake.answer("take_restore_recovery", () => ({
      outcome: "failed",
      message: "restore_failed: pb_data.old_1 could not be put back",
    }));
    render(<BackupRestore />);
    expect((await screen.findByTestId("restore-recovery")).textContent).toContain(
      "La restauration a échoué. Le détail figure dans le journal du terminal.",
    );
  });
});
