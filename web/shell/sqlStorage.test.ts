import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "./testing/fakeHost";
import { createSqlStorage, FALLBACK_SETTINGS_DB_URL } from "./sqlStorage";

const DB_URL = "sqlite:/data/Quenzo/quenzo_settings.db";
let host: ReturnType<typeof installFakeHost>;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  host = installFakeHost({ get_settings_db_url: () => DB_URL });
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  host.uninstall();
  consoleError.mockRestore();
});

describe("sqlStorageService", () => {
  it("stores values as JSON text and reads them back with their type", async () => {
    const store = createSqlStorage(true);
    await store.setItem("app_mode", "server");
    await store.setItem("quenzo_mode_setup_completed", true);
    await store.setItem("quenzo_setup_completed", "true");
    expect(host.table.get("app_mode")).toBe('"server"');
    expect(host.table.get("quenzo_mode_setup_completed")).toBe("true");
    expect(host.table.get("quenzo_setup_completed")).toBe('"true"');
    expect(await store.getItem("app_mode")).toBe("server");
    expect(await store.getItem("quenzo_mode_setup_completed")).toBe(true);
    expect(await store.getItem("quenzo_setup_completed")).toBe("true");
    const insert = host.calls.find((c) => c.args.query?.toString().startsWith("INSERT"));
    expect(insert?.args).toEqual({
      db: DB_URL,
      query: "INSERT OR REPLACE INTO local_settings (key, value) VALUES ($1, $2)",
      values: ["app_mode", '"server"'],
    });
  });

  it("answers null for a missing key without a console error, and removes keys", async () => {
    const store = createSqlStorage(true);
    expect(await store.getItem("pb_server_url")).toBeNull();
    await store.setItem("pb_server_url", "http://127.0.0.1:8090");
    await store.removeItem("pb_server_url");
    expect(await store.getItem("pb_server_url")).toBeNull();
    expect(consoleError).not.toHaveBeenCalled();
  });

  it("answers null with a console error for a value that is not JSON", async () => {
    const store = createSqlStorage(true);
    await store.getItem("x");
    host.table.set("app_mode", "server");
    expect(await store.getItem("app_mode")).toBeNull();
    expect(consoleError.mock.calls[0][0]).toBe("Error getting item app_mode from SQL");
  });

  it("opens the database once for concurrent first calls", async () => {
    const store = createSqlStorage(true);
    await Promise.all([store.getItem("a"), store.getItem("b"), store.setItem("c", 1)]);
    const opening = host
      .commands()
      .filter((c) => c === "plugin:sql|load" || c === "get_settings_db_url");
    expect(opening).toEqual(["get_settings_db_url", "plugin:sql|load"]);
    const creates = host.calls.filter((c) => String(c.args.query).includes("CREATE TABLE"));
    expect(creates).toHaveLength(1);
  });

  it.each([
    [
      "the command fails",
      () => {
        throw new Error("no data root");
      },
    ],
    ["the answer is no sqlite URL", () => "/tmp/settings.db"],
  ])("opens the fallback database when %s", async (_, answer) => {
    host.uninstall();
    host = installFakeHost({ get_settings_db_url: answer });
    const store = createSqlStorage(true);
    await store.getItem("app_mode");
    expect(host.calls.find((c) => c.command === "plugin:sql|load")?.args).toEqual({
      db: FALLBACK_SETTINGS_DB_URL,
    });
  });

  it("outside the host uses the fallback URL without asking for it", async () => {
    const store = createSqlStorage(false);
    await store.getItem("app_mode");
    expect(host.commands()).not.toContain("get_settings_db_url");
  });

  it("never throws when the bridge refuses, and opens afresh on the next call", async () => {
    let refuse = true;
    host.uninstall();
    host = installFakeHost({
      get_settings_db_url: () => DB_URL,
      "plugin:sql|load": ({ db }) => {
        if (refuse) throw new Error("database is locked");
        return db;
      },
    });
    const store = createSqlStorage(true);
    await expect(store.setItem("app_mode", "client")).resolves.toBeUndefined();
    await expect(store.removeItem("app_mode")).resolves.toBeUndefined();
    expect(await store.getItem("app_mode")).toBeNull();
    expect(consoleError.mock.calls.map((c: unknown[]) => c[0])).toEqual([
      "Error setting item app_mode in SQL",
      "Error removing item app_mode from SQL",
      "Error getting item app_mode from SQL",
    ]);
    refuse = false;
    await store.setItem("app_mode", "client");
    expect(await store.getItem("app_mode")).toBe("client");
  });
});
