// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);

const { BackupNotices } = await import("./BackupNotices");

let fake: ReturnType<typeof installEventHost>;
let notices: Record<string, unknown>;

const NO_ROOM =
  "Not enough free disk space for the backup file: about 61 KB are needed (55 KB for it and a margin of 6 KB) and 40 KB are free.";

beforeEach(() => {
  desktopHost.inHost = true;
  useUserStore.setState({ currentUser: testMember({ permissions: ["settings.backup.manage"] }) });
  notices = {
    auto_backup: { status: "error", error: NO_ROOM, file: "", code: "no_room" },
    restore_recovery: { outcome: "failed", message: "pb_data.old_1 holds the data" },
  };
  fake = installEventHost({
    get_backup_notices: () => notices,
    backup_notices_seen: () => null,
  });
});
afterEach(() => {
  cleanup();
  fake.uninstall();
});

const show = () =>
  render(
    <MemoryRouter>
      <BackupNotices />
    </MemoryRouter>,
  );

describe("the dashboard's backup notices", () => {
  it("tell a manager why the exit backup failed and what the recovery found, then are seen", async () => {
    show();
    const notice = await screen.findByTestId("auto-backup-notice");
    expect(notice.textContent).toBe(
      `The automatic backup on last exit failed: the backup folder's disk had too little free space${NO_ROOM}`,
    );
    expect(screen.getByTestId("restore-recovery").getAttribute("data-outcome")).toBe("failed");
    expect(screen.getByTestId("backup-notices-link").getAttribute("href")).toBe(
      "/settings/pos?tab=backup",
    );
    await waitFor(() => expect(fake.commands()).toContain("backup_notices_seen"));
  });

  it("say a skipped backup in its own words", async () => {
    notices = {
      auto_backup: { status: "skipped_no_folder", error: "", file: "", code: "" },
      restore_recovery: null,
    };
    show();
    expect((await screen.findByTestId("auto-backup-notice")).textContent).toBe(
      "The automatic backup at the last close was skipped: no backup folder was chosen.",
    );
    expect(screen.queryByTestId("restore-recovery")).toBeNull();
  });

  it("stay with the host for a member who does not manage backups, and when there is none", async () => {
    useUserStore.setState({ currentUser: testMember({ permissions: ["view_dashboard"] }) });
    show();
    await new Promise((r) => setTimeout(r, 20));
    expect(fake.commands()).toEqual([]);
    cleanup();

    useUserStore.setState({ currentUser: testMember({ permissions: ["settings.backup.manage"] }) });
    notices = { auto_backup: null, restore_recovery: null };
    show();
    await waitFor(() => expect(fake.commands()).toContain("get_backup_notices"));
    expect(screen.queryByTestId("backup-notices")).toBeNull();
    expect(fake.commands()).not.toContain("backup_notices_seen");
  });
});
