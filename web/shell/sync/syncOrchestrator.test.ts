// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadSettings } from "../../app/settingsSync";
import { resetSettingsStore, useSettingsStore } from "../../settings/useSettingsStore";
import { installFakeFetch } from "../access/testing/fakeFetch";
import { testMember } from "../access/testing/member";
import { useUserStore } from "../access/userStore";
import { useCloudStore } from "../cloud/useCloudStore";
import {
  SyncSession,
  syncErrorMessage,
  trackedLoad,
  type RealtimeConnection,
} from "./syncOrchestrator";
import { onRealtimeReconnect } from "./realtimeReconnect";
import {
  clearSyncRegistry,
  registerCloudParticipant,
  registerSettingsLoad,
  registerSubscription,
  registerSyncLoad,
} from "./syncRegistry";
import { useSyncStatusStore } from "./syncStatus";

const access = vi.hoisted(() => ({ result: { ok: true } as { ok: boolean; reason?: string } }));
vi.mock("../access/sessionGuard", async (original) => ({
  ...(await original<typeof import("../access/sessionGuard")>()),
  validateAccess: vi.fn(async () => access.result),
}));

const entries = () => useSyncStatusStore.getState().entries;
let healthUp = true;

function fakeHost(
  serverMode: boolean,
  config: Record<string, unknown> = { enabled: true, has_key: true, connected: true },
) {
  const calls: string[] = [];
  vi.stubGlobal("window", {
    ...window,
    __QUENZO__: {
      invoke: async (command: string) => {
        calls.push(command);
        if (command === "get_server_mode") return serverMode;
        if (command === "get_cloud_config") return config;
        throw new Error("unexpected " + command);
      },
      listen: async (event: string) => {
        calls.push("listen " + event);
        return async () => void calls.push("unlisten " + event);
      },
      unlisten: async () => {},
    },
  });
  return calls;
}

beforeEach(() => {
  clearSyncRegistry();
  registerSettingsLoad(loadSettings);
  resetSettingsStore();
  useSyncStatusStore.getState().resetAll();
  access.result = { ok: true };
  healthUp = true;
  installFakeFetch().answerWith((req) =>
    req.path === "/api/health" && !healthUp ? "unreachable" : { status: 200, body: {} },
  );
  useUserStore.setState({
    currentUser: testMember(),
    syncUsers: async () => {},
    migrateToRbac: vi.fn(async () => 0),
    logout: vi.fn(),
  });
  useSettingsStore.setState({ syncData: async () => useSettingsStore.setState({ error: null }) });
  for (const level of ["info", "warn", "error", "debug"] as const)
    vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const settle = () => new Promise((r) => setTimeout(r, 0));

/**
 * The realtime client as the SDK behaves: the first subscription connects, and every connection,
 * the first included, is announced to the PB_CONNECT listeners before subscribe resolves.
 */
function fakeRealtime() {
  const listeners = new Set<() => void>();
  let connected = false;
  const announce = () => listeners.forEach((listener) => listener());
  const realtime: RealtimeConnection = {
    async subscribe(_topic, callback) {
      listeners.add(callback);
      if (!connected) {
        connected = true;
        announce();
      }
      return async () => void listeners.delete(callback);
    },
  };
  return { realtime, reconnect: announce, listening: () => listeners.size };
}

describe("tracked loads", () => {
  it.each([
    [{ response: { message: "Server says no." }, message: "x" }, "Server says no."],
    [{ statusText: "Bad Gateway" }, "Bad Gateway"],
    [new Error("plain"), "plain"],
    [{}, "Unknown error"],
  ])("names the failure %j as %j", (error, text) => {
    expect(syncErrorMessage(error)).toBe(text);
  });

  it("marks an aborted request as failed too, logging it only at debug level", async () => {
    await trackedLoad("orders", () =>
      Promise.reject({ status: 0, isAbort: true, message: "aborted" }),
    );
    expect(entries().orders).toMatchObject({ status: "error", error: "aborted" });
    expect(console.error).not.toHaveBeenCalled();
  });
});

describe("a sync session", () => {
  it("loads nothing and reports nothing while the data server is down", async () => {
    healthUp = false;
    const load = vi.fn(async () => {});
    registerSyncLoad("orders", load);
    await new SyncSession(() => {}).start();
    expect(load).not.toHaveBeenCalled();
    expect(Object.values(entries()).every((e) => e.status === "idle")).toBe(true);
    expect(console.warn).toHaveBeenCalledWith(
      "[Sync] PocketBase unreachable during initial sync — POS will load from local cache.",
    );
  });

  it("signs out and returns to the start page when access is refused", async () => {
    access.result = { ok: false, reason: "account_disabled" };
    const navigate = vi.fn();
    await new SyncSession(navigate).start();
    expect(useUserStore.getState().logout).toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
  });

  it("reports a failed settings load as a critical failure", async () => {
    useSettingsStore.setState({
      syncData: async () =>
        useSettingsStore.setState({
          error: "No settings record found in the database. Has the migration run?",
        }),
    });
    await new SyncSession(() => {}).start();
    expect(entries().settings).toMatchObject({
      status: "error",
      error: "No settings record found in the database. Has the migration run?",
    });
  });

  it("runs registered loads after tier 1, each failing on its own", async () => {
    const order: string[] = [];
    useUserStore.setState({ syncUsers: async () => void order.push("users") });
    registerSyncLoad("customers", async () => {
      order.push("customers");
      throw new Error("customers down");
    });
    registerSyncLoad("tables", async () => void order.push("tables"));
    await new SyncSession(() => {}).start();
    await settle();
    expect(order).toEqual(["users", "customers", "tables"]);
    expect(entries().customers).toMatchObject({ status: "error", error: "customers down" });
    expect(entries().tables.status).toBe("success");
    expect(entries().orders.status).toBe("idle");
  });

  it("opens the registered subscriptions and closes them when stopped", async () => {
    const closed = vi.fn();
    registerSubscription(
      "orders",
      async () => closed,
      "[PocketBaseInit] Orders subscription failed:",
    );
    registerSubscription(
      "broken",
      () => Promise.reject(new Error("no")),
      "[PocketBaseInit] broken:",
    );
    const session = new SyncSession(() => {});
    await session.start();
    await settle();
    expect(console.warn).toHaveBeenCalledWith("[PocketBaseInit] broken:", expect.any(Error));
    session.stop();
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it("opens no subscription when the user changed while the loads ran", async () => {
    const open = vi.fn(async () => () => {});
    registerSubscription("orders", open, "w");
    let release!: () => void;
    useUserStore.setState({ syncUsers: () => new Promise<void>((r) => (release = r)) });
    const session = new SyncSession(() => {});
    const running = session.start();
    await settle();
    session.stop();
    release();
    await running;
    expect(open).not.toHaveBeenCalled();
  });

  it("on a client terminal wires no cloud link and skips the role backfill", async () => {
    const calls = fakeHost(false);
    const load = vi.fn(async () => {});
    registerCloudParticipant({ name: "cloud orders", load, warning: "w" });
    await new SyncSession(() => {}).start();
    expect(calls.filter((c) => c !== "get_server_mode")).toEqual([]);
    expect(load).not.toHaveBeenCalled();
    expect(useUserStore.getState().migrateToRbac).not.toHaveBeenCalled();
  });

  it("on the server terminal with a keyed link loads and opens the cloud participants", async () => {
    const calls = fakeHost(true);
    const stop = vi.fn();
    registerCloudParticipant({
      name: "cloud orders",
      load: async () => {},
      open: async () => stop,
      warning: "w",
    });
    const session = new SyncSession(() => {});
    await session.start();
    await settle();
    expect(calls).toContain("get_cloud_config");
    expect(useUserStore.getState().migrateToRbac).toHaveBeenCalled();
    session.stop();
    expect(stop).toHaveBeenCalled();
  });

  it("with a link saved without a key refreshes the status once and wires nothing else", async () => {
    const calls = fakeHost(true, { enabled: true, has_key: false, restaurant_status: "open" });
    const load = vi.fn(async () => {});
    registerCloudParticipant({ name: "cloud orders", load, warning: "w" });
    await new SyncSession(() => {}).start();
    expect(load).not.toHaveBeenCalled();
    expect(calls.some((c) => c.startsWith("listen"))).toBe(false);
    expect(useCloudStore.getState()).toMatchObject({ enabled: false, restaurantStatus: "open" });
  });

  it("rewires the cloud link: the old wiring is closed before the new one opens", async () => {
    const calls = fakeHost(true);
    const session = new SyncSession(() => {});
    await session.start();
    await settle();
    await session.rewireCloud();
    await settle();
    expect(calls.filter((c) => c.includes("cloud-status"))).toEqual([
      "listen cloud-status",
      "unlisten cloud-status",
      "listen cloud-status",
    ]);
    session.stop();
  });

  it("closes a subscription that answers only after the session stopped", async () => {
    let answer!: (stop: () => void) => void;
    const closed = vi.fn();
    registerSubscription("orders", () => new Promise((r) => (answer = r)), "w");
    const session = new SyncSession(() => {});
    await session.start();
    session.stop();
    answer(closed);
    await settle();
    expect(closed).toHaveBeenCalledTimes(1);
  });
});

describe("after the realtime connection comes back", () => {
  it("loads again what the stores hold and tells the open screens, but not for the first connection", async () => {
    const loads = vi.fn(async () => {});
    registerSyncLoad("orders", loads);
    const screens = vi.fn();
    const stopScreens = onRealtimeReconnect(screens);
    const { realtime, reconnect } = fakeRealtime();
    const session = new SyncSession(() => {}, realtime);
    await session.start();
    await settle();
    expect([loads.mock.calls.length, screens.mock.calls.length]).toEqual([1, 0]);
    reconnect();
    await settle();
    expect([loads.mock.calls.length, screens.mock.calls.length]).toEqual([2, 1]);
    session.stop();
    stopScreens();
  });

  it("runs one reload at a time: reconnects during a reload give one more", async () => {
    const { realtime, reconnect } = fakeRealtime();
    let calls = 0;
    let release: () => void = () => {};
    useUserStore.setState({
      syncUsers: () => {
        calls += 1;
        return calls === 1 ? Promise.resolve() : new Promise<void>((r) => (release = r));
      },
    });
    const session = new SyncSession(() => {}, realtime);
    await session.start();
    await settle();
    reconnect();
    await settle();
    reconnect();
    reconnect();
    release();
    await settle();
    release();
    await settle();
    expect(calls).toBe(3);
    session.stop();
  });

  it("stops watching with the session, and a reconnect then loads nothing", async () => {
    const loads = vi.fn(async () => {});
    registerSyncLoad("orders", loads);
    const { realtime, reconnect, listening } = fakeRealtime();
    const session = new SyncSession(() => {}, realtime);
    await session.start();
    await settle();
    expect(listening()).toBe(1);
    session.stop();
    await settle();
    expect(listening()).toBe(0);
    reconnect();
    await settle();
    expect(loads).toHaveBeenCalledTimes(1);
  });

  it("signs out when the session was refused while the connection was down", async () => {
    const { realtime, reconnect } = fakeRealtime();
    const navigate = vi.fn();
    const session = new SyncSession(navigate, realtime);
    await session.start();
    await settle();
    access.result = { ok: false, reason: "session_invalid" };
    reconnect();
    await settle();
    expect(useUserStore.getState().logout).toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
  });
});
