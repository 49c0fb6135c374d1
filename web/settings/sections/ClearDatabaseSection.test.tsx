// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, type SentRequest } from "../../shell/access/testing/fakeFetch";
import { installEventHost } from "../../backup/testing/eventHost";
import { desktopHost } from "../../backup/testing/desktopHost";

vi.mock("../../shell/bridge", async (importOriginal) =>
  (await import("../../backup/testing/desktopHost")).switchableBridge(importOriginal),
);

const { default: ClearDatabaseSection } = await import("./ClearDatabaseSection");
const { useAutoBackupStore } = await import("../../backup/autoBackupStore");

const SNAPSHOT = {
  backupFile: "pb_20260301.zip",
  createdAt: "2026-03-01T10:00:00.000Z",
  pbVersion: "0.22",
  counts: {},
  total: 3,
};

let fake: ReturnType<typeof installEventHost>;

beforeEach(() => {
  desktopHost.inHost = true;
  vi.stubGlobal("location", { ...window.location, reload: vi.fn() });
  useAutoBackupStore.setState({ enabled: true, folder: "/media/usb", loaded: true });
  const server = installFakeFetch();
  server.answerWith((req: SentRequest) =>
    req.path === "/api/admin/clear-db/preview"
      ? { status: 200, body: { counts: { orders: 3 } } }
      : { status: 200, body: { total: 3, backup: SNAPSHOT, backupName: SNAPSHOT.backupFile } },
  );
  fake = installEventHost({
    check_backup_room: () => null,
    pick_backup_folder: () => null,
    set_auto_backup_config: () => null,
    finalize_backup: ({ args }) => ({ file_name: `${(args as { outName: string }).outName}.qbk` }),
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
  vi.unstubAllGlobals();
});

async function clearSales() {
  render(<ClearDatabaseSection />);
  fireEvent.click(await screen.findByTestId("clear-preset-clear_sales"));
  fireEvent.change(screen.getByTestId("clear-confirm"), { target: { value: "CLEAR" } });
  fireEvent.click(screen.getByTestId("clear-submit"));
  const dialog = await screen.findByTestId("clear-dialog");
  fireEvent.click(within(dialog).getByRole("button", { name: "Yes, delete" }));
  return (await screen.findByTestId("clear-backup")).textContent;
}

// "Backup saved:" names only a file the restore screen takes; otherwise the note says why none.
// The first case also loads the screen's modules: on a busy machine that takes a while.
describe("the clearing's backup note", { timeout: 30_000 }, () => {
  it("names the backup file written in the backup folder, never the server's own archive", async () => {
    expect(await clearSales()).toMatch(/^Backup saved: \/media\/usb\/quenzo-backup-.*\.qbk$/);
  });

  it.each([
    [
      "no folder was chosen",
      () => useAutoBackupStore.setState({ folder: "" }),
      "no backup folder was chosen",
    ],
    [
      "the file could not be written",
      () =>
        fake.answer("finalize_backup", () => {
          throw "disk full";
        }),
      "disk full",
    ],
    [
      "outside the program",
      () => {
        desktopHost.inHost = false;
      },
      "backup files are written only by the Quenzo program on the server terminal",
    ],
  ])("says none was written when %s", async (_, arrange, reason) => {
    arrange();
    expect(await clearSales()).toBe(`No backup file was written: ${reason}.`);
  });
});
