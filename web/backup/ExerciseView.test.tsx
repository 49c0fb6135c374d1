// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage, type SentRequest } from "../shell/access/testing/fakeFetch";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { installEventHost } from "./testing/eventHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);
vi.mock("./confirmFields", async (importOriginal) =>
  (await import("./testing/desktopHost")).recordedRestart(importOriginal),
);

const { ExerciseView } = await import("./ExerciseView");
const { useAutoBackupStore } = await import("./autoBackupStore");
const { restartAfter } = await import("./confirmFields");

const CREATED_AT = "2026-01-02T03:04:05.678Z";
const ARCHIVE = "/media/usb/quenzo-exercise-Year-2025-26-2026-01-02T03-04-05-678Z.qbk";
const PREPARED = {
  status: 200,
  body: { backupFile: "pb.zip", createdAt: CREATED_AT, pbVersion: "1", counts: {}, total: 9 },
};
const EXERCISES = [
  { id: "e2", name: "Year 2025/26", status: "active", opened_at: "2025-01-01T08:00:00Z" },
  {
    id: "e1",
    name: "Year 2024/25",
    status: "archived",
    archive_file: "/media/usb/old.qbk",
    closed_at: "2024-12-31T20:00:00Z",
  },
  { id: "e0", name: "", status: "archived", archive_file: "" },
];

let server: ReturnType<typeof installFakeFetch>;
let fake: ReturnType<typeof installEventHost>;
let preflight: { ok: boolean; heldOrders: number; openSessions: number };

beforeEach(() => {
  desktopHost.inHost = true;
  vi.mocked(restartAfter).mockClear();
  preflight = { ok: true, heldOrders: 0, openSessions: 0 };
  useSettingsStore.setState({ settingsLoaded: true });
  useAutoBackupStore.setState({ enabled: true, folder: "/media/usb", loaded: true });
  useUserStore.setState({
    currentUser: testMember({ permissions: ["settings.exercise.manage"] }),
  });
  server = installFakeFetch();
  server.answerWith((req: SentRequest) => {
    switch (req.path) {
      case "/api/admin/exercise/preview":
        return {
          status: 200,
          body: { activeId: "e2", activeName: "Year 2025/26", preflight, total: 12345 },
        };
      case "/api/collections/exercises/records":
        return { status: 200, body: listPage(EXERCISES) };
      case "/api/admin/backup/prepare":
        return PREPARED;
      default:
        return { status: 200, body: { ok: true } };
    }
  });
  fake = installEventHost({
    get_review_state: () => null,
    check_backup_room: () => null,
    finalize_backup: ({ args }) => ({ file_name: (args as { outName: string }).outName }),
    validate_backup: () => ({ app: "Quenzo POS" }),
    set_review_state: () => null,
    restore_backup: () => ({ ok: true, manifest: {}, warnings: [] }),
  });
});

afterEach(() => {
  cleanup();
  fake.uninstall();
  vi.unstubAllGlobals();
});

const routes = () => server.sent.filter((r) => r.method === "POST").map((r) => r.path);
const hostCommands = () => fake.commands().filter((c) => !c.startsWith("plugin:sql"));

function fill(name: string | null, confirm: string, pin: string) {
  if (name !== null)
    fireEvent.change(screen.getByTestId("exercise-new-name"), { target: { value: name } });
  fireEvent.change(screen.getByTestId("exercise-confirm"), { target: { value: confirm } });
  fireEvent.change(screen.getByTestId("exercise-pin"), { target: { value: pin } });
}

describe("the exercise view", () => {
  it("suggests the next name and counts what the rollover resets", async () => {
    render(<ExerciseView />);
    await waitFor(() =>
      expect((screen.getByTestId("exercise-new-name") as HTMLInputElement).value).toBe(
        "Year 2025/27",
      ),
    );
    expect(screen.getByTestId("exercise-closing").textContent).toBe("Year 2025/26");
    expect(screen.getByTestId("exercise-reset-note").textContent).toMatch(/^12,345 operational/);
    expect(screen.getByTestId("carry-loyaltyPoints").getAttribute("aria-checked")).toBe("false");
    expect(screen.getByTestId("carry-products").getAttribute("aria-checked")).toBe("true");
  });

  it("shows a refused preview's code and loads again on Refresh", async () => {
    let refuse = true;

    const normal = (req: SentRequest) =>
      req.path === "/api/admin/exercise/preview"
        ? {
            status: 200,
            body: { activeId: "e2", activeName: "2025", preflight, total: 0 },
          }
        : { status: 200, body: listPage([]) };
    server.answerWith((req) =>
      refuse && req.path === "/api/admin/exercise/preview"
        ? { status: 403, body: { error: "forbidden" } }
        : normal(req),
    );
    render(<ExerciseView />);
    expect((await screen.findByTestId("exercise-error")).textContent).toBe("forbidden");
    refuse = false;
    fireEvent.click(screen.getByTestId("exercise-refresh"));
    await waitFor(() => expect(screen.getByTestId("exercise-closing").textContent).toBe("2025"));
    expect(screen.queryByTestId("exercise-error")).toBeNull();
    expect(screen.getByText("No exercises yet.")).toBeTruthy();
  });

  it("offers review only for archived exercises that have an archive file", async () => {
    render(<ExerciseView />);
    await screen.findByTestId("exercise-row-e1");
    expect(screen.queryByTestId("exercise-review-e2")).toBeNull();
    expect(screen.queryByTestId("exercise-review-e0")).toBeNull();
    expect(screen.getByTestId("exercise-review-e1")).toBeTruthy();
    expect(screen.getByTestId("exercise-row-e0").textContent).toContain("—");
  });

  it("archives, checks the archive, then starts the new exercise with the choices made", async () => {
    render(<ExerciseView />);
    await screen.findByTestId("exercise-row-e1");
    fill(" 2026 ", "new exercise ", "4321");
    fireEvent.click(screen.getByTestId("carry-promotions"));
    fireEvent.click(screen.getByTestId("exercise-run"));
    await screen.findByTestId("exercise-done");

    expect(routes()).toEqual([
      "/api/admin/exercise/preview",
      "/api/admin/backup/prepare",
      "/api/admin/exercise/rollover",
    ]);
    expect(fake.calls.find((c) => c.command === "finalize_backup")?.args).toMatchObject({
      args: { targetFolder: "/media/usb", outName: ARCHIVE.split("/").pop() },
    });
    expect(fake.calls.find((c) => c.command === "validate_backup")?.args).toEqual({
      qbkPath: ARCHIVE,
    });
    const rollover = server.sent.find((r) => r.path === "/api/admin/exercise/rollover");
    expect(rollover?.body).toMatchObject({
      newName: "2026",
      archiveFile: ARCHIVE,
      pin: "4321",
      expectedActiveExerciseId: "e2",
      confirm: "NEW EXERCISE",
      carry: { products: true, promotions: false, loyaltyPoints: false },
    });
    expect(screen.getByTestId("exercise-done").textContent).toContain("New exercise started.");
    expect(restartAfter).toHaveBeenCalledWith(5000);
    expect((screen.getByTestId("exercise-pin") as HTMLInputElement).value).toBe("");
  });

  it.each([
    [
      "The backup is corrupted (checksum mismatch).",
      "The backup is corrupted (checksum mismatch).",
    ],
    [
      "backup_unreadable: The backup is corrupted (checksum mismatch).",
      "This file cannot be read as a backup. The details are in the terminal's log.",
    ],
  ])("resets nothing when the archive does not read back (%s)", async (refusal, shown) => {
    fake.answer("validate_backup", () => Promise.reject(refusal));
    render(<ExerciseView />);
    await screen.findByTestId("exercise-row-e1");
    fill("2026", "NEW EXERCISE", "4321");
    fireEvent.click(screen.getByTestId("exercise-run"));
    expect((await screen.findByTestId("exercise-error")).textContent).toBe(shown);
    expect(routes()).not.toContain("/api/admin/exercise/rollover");
    expect(restartAfter).not.toHaveBeenCalled();
  });

  it("archives nothing and resets nothing when the disk has no room for the archive", async () => {
    fake.answer("check_backup_room", () => ({
      disk: "backup_folder",
      needed_bytes: 300 * 1024 * 1024,
      free_bytes: 100 * 1024 * 1024,
      missing_bytes: 200 * 1024 * 1024,
    }));
    render(<ExerciseView />);
    await screen.findByTestId("exercise-row-e1");
    fill("2026", "NEW EXERCISE", "4321");
    fireEvent.click(screen.getByTestId("exercise-run"));
    expect((await screen.findByTestId("exercise-error")).textContent).toContain(
      "200 MB more are needed",
    );
    expect(routes()).toEqual(["/api/admin/exercise/preview"]);
    expect(hostCommands()).not.toContain("finalize_backup");
    expect(restartAfter).not.toHaveBeenCalled();
  });

  it("with open activity completes it first, once name, word and PIN are given", async () => {
    preflight = { ok: false, heldOrders: 3, openSessions: 1 };
    render(<ExerciseView />);
    const notice = await screen.findByTestId("exercise-preflight");
    expect(notice.textContent).toContain("There are 3 open order(s) and 1 open cash session(s).");
    expect(screen.queryByTestId("exercise-run")).toBeNull();
    const button = () => screen.getByTestId("exercise-complete-close") as HTMLButtonElement;
    fill("", "NEW EXERCISE", "4321");
    expect(button().disabled).toBe(true);
    expect(
      screen.getByText("Enter the new name, confirmation, and PIN above to enable."),
    ).toBeTruthy();
    fill("2026", "NEW EXERCISE", "432");
    expect(button().disabled).toBe(true);
    fill(null, "NEW EXERCISE", "4321");
    expect(button().disabled).toBe(false);
    fireEvent.click(button());
    await screen.findByTestId("exercise-done");
    expect(routes()).toEqual([
      "/api/admin/exercise/preview",
      "/api/admin/exercise/resolve-blockers",
      "/api/admin/backup/prepare",
      "/api/admin/exercise/rollover",
    ]);
    expect(server.sent.find((r) => r.path.endsWith("/resolve-blockers"))?.body).toEqual({
      pin: "4321",
    });
  });

  it("shows why the resolution was refused and writes no archive", async () => {
    preflight = { ok: false, heldOrders: 1, openSessions: 0 };
    render(<ExerciseView />);
    await screen.findByTestId("exercise-preflight");
    server.answerWith((req) =>
      req.path.endsWith("/resolve-blockers")
        ? { status: 403, body: { error: "invalid_pin" } }
        : { status: 200, body: {} },
    );
    fill("2026", "NEW EXERCISE", "4321");
    fireEvent.click(screen.getByTestId("exercise-complete-close"));
    expect((await screen.findByTestId("exercise-error")).textContent).toBe(
      "Incorrect security PIN.",
    );
    expect(hostCommands()).not.toContain("finalize_backup");
  });

  it("opens an archived exercise after saving a return point and recording the review", async () => {
    render(<ExerciseView />);
    fireEvent.click(await screen.findByTestId("exercise-review-e1"));
    await screen.findByTestId("exercise-done");
    expect(hostCommands()).toEqual([
      "get_review_state",
      "check_backup_room",
      "finalize_backup",
      "set_review_state",
      "restore_backup",
    ]);
    expect(routes()).toEqual([
      "/api/admin/exercise/preview",
      "/api/admin/backup/prepare",
      "/api/admin/exercise/review-start",
    ]);
    const returnPoint = "/media/usb/quenzo-live-return-2026-01-02T03-04-05-678Z.qbk";
    expect(fake.calls.find((c) => c.command === "set_review_state")?.args).toEqual({
      reviewing: true,
      exerciseName: "Year 2024/25",
      returnQbkPath: returnPoint,
    });
    expect(fake.calls.find((c) => c.command === "restore_backup")?.args).toEqual({
      qbkPath: "/media/usb/old.qbk",
    });
    expect(restartAfter).toHaveBeenCalledWith(4000);
  });

  it("says the live data stays in use when the archive cannot be opened, and restarts nothing", async () => {
    fake.answer("restore_backup", () => {
      throw "Backup checksum mismatch";
    });
    render(<ExerciseView />);
    fireEvent.click(await screen.findByTestId("exercise-review-e1"));
    expect((await screen.findByTestId("exercise-error")).textContent).toBe(
      "The archived exercise could not be opened. The current data stays in use and sales go on: Backup checksum mismatch",
    );
    expect(restartAfter).not.toHaveBeenCalled();
    expect(screen.getByTestId("exercise-review-e1").hasAttribute("disabled")).toBe(false);
  });

  it("records no review when the data server refuses to start one", async () => {
    render(<ExerciseView />);
    const review = await screen.findByTestId("exercise-review-e1");
    server.answerWith((req) =>
      req.path.endsWith("/review-start") ? { status: 403, body: { error: "forbidden" } } : PREPARED,
    );
    fireEvent.click(review);
    expect((await screen.findByTestId("exercise-error")).textContent).toBe("forbidden");
    expect(hostCommands()).not.toContain("set_review_state");
    expect(hostCommands()).not.toContain("restore_backup");
  });

  it("during a review allows neither a rollover nor another review", async () => {
    fake.answer("get_review_state", () => ({
      reviewing: true,
      exercise_name: "Year 2024/25",
      return_qbk_path: "/media/usb/r.qbk",
    }));
    render(<ExerciseView />);
    await waitFor(() =>
      expect((screen.getByTestId("exercise-review-e1") as HTMLButtonElement).disabled).toBe(true),
    );
    fill("2026", "NEW EXERCISE", "4321");
    expect((screen.getByTestId("exercise-run") as HTMLButtonElement).disabled).toBe(true);
  });
});
