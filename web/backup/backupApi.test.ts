import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch } from "../shell/access/testing/fakeFetch";
import { messageOf } from "../shell/errorMessage";
import { installFakeHost } from "../shell/testing/fakeHost";
import { desktopHost } from "./testing/desktopHost";

vi.mock("../shell/bridge", async (importOriginal) =>
  (await import("./testing/desktopHost")).switchableBridge(importOriginal),
);

const { backupApi, backupFileName, errorText, routeFailureText } = await import("./backupApi");
const { getTranslator } = await import("../i18n/translation");
const { exerciseApi } = await import("./exerciseApi");

let server: ReturnType<typeof installFakeFetch>;
beforeEach(() => {
  desktopHost.inHost = true;
  server = installFakeFetch();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("backupFileName", () => {
  const local = (...parts: [number, number, number, number, number, number]) =>
    new Date(...parts).toISOString();
  it.each([
    [local(2025, 2, 3, 14, 5, 9), "quenzo-backup-20250303-140509.qbk"],
    [local(2026, 0, 1, 0, 0, 0), "quenzo-backup-20260101-000000.qbk"],
    [local(2025, 11, 31, 23, 59, 59), "quenzo-backup-20251231-235959.qbk"],
  ])("a copy taken at %s is named %s", (createdAt, name) => {
    expect(backupFileName(createdAt)).toBe(name);
  });

  it("names a copy whose time does not read as a date after the current time", () => {
    expect(backupFileName("not a date")).toMatch(/^quenzo-backup-\d{8}-\d{6}\.qbk$/);
  });
});

describe("failure texts", () => {
  const routeError = Object.assign(new Error("Something went wrong."), {
    response: { error: "pin_locked", message: "Too many attempts" },
  });
  it.each<[string, unknown, string, string]>([
    ["a route's code", routeError, "pin_locked", "Something went wrong."],
    [
      "a host text",
      "The backup is corrupted (checksum mismatch).",
      "The backup is corrupted (checksum mismatch).",
      "The backup is corrupted (checksum mismatch).",
    ],
    ["an error without a code", new Error("Failed to fetch"), "Failed to fetch", "Failed to fetch"],
    ["anything else", 42, "42", "42"],
  ])("%s", (_, error, forRoutes, unchanged) => {
    expect(errorText(error)).toBe(forRoutes);
    expect(messageOf(error)).toBe(unchanged);
  });
});

describe("routeFailureText", () => {
  const refused = (response: Record<string, unknown>) =>
    Object.assign(new Error("Something went wrong."), { response });
  it.each<[unknown, string]>([
    [refused({ error: "invalid_pin" }), "Incorrect security PIN."],
    [
      refused({ error: "no_pin_configured" }),
      "No security PIN is set for your account. Set one first, then try again.",
    ],
    [
      refused({ error: "pin_locked", retryAfterSeconds: 290 }),
      "Too many attempts. Try again in 5 minutes.",
    ],
    [refused({ error: "pin_locked" }), "Too many attempts. Try again in 1 minutes."],
    [refused({ error: "exercise_changed", activeId: "e3" }), "exercise_changed"],
    [
      "The backup is corrupted (checksum mismatch).",
      "The backup is corrupted (checksum mismatch).",
    ],
  ])("%o reads %j", (error, text) => {
    expect(routeFailureText(error, getTranslator("en"))).toBe(text);
  });
});

describe("backupApi against the data server", () => {
  it("asks for a consistent copy with an empty body", async () => {
    const answer = { backupFile: "b.zip", createdAt: "x", pbVersion: "1", counts: {}, total: 0 };
    server.answerWith(() => ({ status: 200, body: answer }));
    await expect(backupApi.prepare()).resolves.toEqual(answer);
    expect(server.sent[0]).toMatchObject({
      method: "POST",
      path: "/api/admin/backup/prepare",
      body: {},
    });
  });

  it.each([
    [
      "the right PIN",
      { status: 200, body: { ok: true, hasPin: true } },
      { ok: true, hasPin: true },
    ],
    [
      "a wrong PIN",
      { status: 200, body: { ok: false, hasPin: true } },
      { ok: false, hasPin: true },
    ],
    [
      "no PIN set",
      { status: 400, body: { ok: false, hasPin: false } },
      { ok: false, hasPin: false },
    ],
  ])("reads %s from verify-pin", async (_, answer, check) => {
    server.answerWith(() => answer);
    await expect(backupApi.verifyPin("1234")).resolves.toEqual(check);
    expect(server.sent[0]).toMatchObject({
      path: "/api/admin/backup/verify-pin",
      body: { pin: "1234" },
    });
  });

  it("lets a refusal with a code reach the caller", async () => {
    server.answerWith(() => ({ status: 429, body: { error: "pin_locked", ok: false } }));
    const failure = await backupApi.verifyPin("1234").catch((e) => e);
    expect(errorText(failure)).toBe("pin_locked");
  });
});

describe("backupApi through the host", () => {
  it("hands the archive request to the host as one record", async () => {
    const fake = installFakeHost({ finalize_backup: () => ({ file_name: "a.qbk" }) });
    try {
      const args = {
        targetFolder: "/b",
        outName: "a.qbk",
        backupFile: "pb.zip",
        createdAt: "t",
        pbVersion: "1",
        counts: { orders: 3 },
        totalRecords: 3,
      };
      await expect(backupApi.finalize(args)).resolves.toEqual({ file_name: "a.qbk" });
      expect(fake.calls).toEqual([{ command: "finalize_backup", args: { args } }]);
    } finally {
      fake.uninstall();
    }
  });

  it("passes the host's refusal of a restore through unchanged", async () => {
    const fake = installFakeHost({
      restore_backup: () => {
        throw "Restore failed and your data was rolled back: disk full";
      },
    });
    try {
      await expect(backupApi.restore("/b/a.qbk")).rejects.toBe(
        "Restore failed and your data was rolled back: disk full",
      );
    } finally {
      fake.uninstall();
    }
  });

  it("answers nothing for the quiet calls outside the host or when the host fails", async () => {
    const fake = installFakeHost({
      get_data_root_info: () => {
        throw "boom";
      },
      take_auto_backup_result: () => null,
      get_auto_backup_config: () => ({ enabled: true, folder: "/b" }),
      set_auto_backup_config: () => {
        throw "read-only";
      },
    });
    try {
      await expect(backupApi.dataRoot()).resolves.toBeNull();
      await expect(backupApi.takeAutoBackupResult()).resolves.toBeNull();
      // A refused folder is no quiet call: the screen says so.
      await expect(backupApi.setAutoBackupConfig(true, "/b")).rejects.toBe("read-only");
      await expect(backupApi.getAutoBackupConfig()).resolves.toEqual({
        enabled: true,
        folder: "/b",
      });
      desktopHost.inHost = false;
      await expect(backupApi.getAutoBackupConfig()).resolves.toBeNull();
      expect(fake.calls).toHaveLength(4);
    } finally {
      fake.uninstall();
    }
  });
});

describe("exerciseApi", () => {
  it("sends the rollover with the confirmation word unless one is given", async () => {
    await exerciseApi.rollover({
      newName: "2026",
      carry: { products: true } as never,
      archiveFile: "/b/x.qbk",
      pin: "1234",
      expectedActiveExerciseId: "ex1",
    });
    await exerciseApi.rollover({
      newName: "2026",
      carry: {} as never,
      archiveFile: "/b/x.qbk",
      pin: "1234",
      expectedActiveExerciseId: "ex1",
      confirm: "new exercise",
    });
    expect(server.sent.map((r) => [r.path, (r.body as { confirm: string }).confirm])).toEqual([
      ["/api/admin/exercise/rollover", "NEW EXERCISE"],
      ["/api/admin/exercise/rollover", "new exercise"],
    ]);
    expect(server.sent[0].body).toMatchObject({
      newName: "2026",
      archiveFile: "/b/x.qbk",
      pin: "1234",
      expectedActiveExerciseId: "ex1",
      carry: { products: true },
    });
  });

  it("lists the exercises newest first with their defaults filled", async () => {
    server.answerWith(() => ({
      status: 200,
      body: {
        page: 1,
        perPage: 1000,
        totalItems: 1,
        totalPages: 1,
        items: [{ id: "e1", collectionName: "exercises", created: "2026-01-01", counts: [1] }],
      },
    }));
    await expect(exerciseApi.listExercises()).resolves.toEqual([
      {
        id: "e1",
        name: "",
        status: "archived",
        archiveFile: "",
        openedAt: "",
        closedAt: "",
        counts: {},
        carried: {},
        createdBy: "",
        created: "2026-01-01",
      },
    ]);
    expect(server.sent[0].path).toBe("/api/collections/exercises/records");
    expect(server.sent[0].query.get("sort")).toBe("-created");
  });
});
