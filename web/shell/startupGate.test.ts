import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  changeRole,
  confirmRole,
  connectClient,
  initialGateState,
  reduceGate,
  retryLocalServer,
  runStartup,
  updateServerAddress,
  type GateDeps,
  type GateState,
} from "./startupGate";
import type { DeviceStore } from "./sqlStorage";
import { startAhead, startAheadAnswered, takeStartAhead } from "./startAhead";

type Log = string[];

function memoryStore(
  initial: Record<string, unknown>,
  log: Log,
): DeviceStore & { data: Map<string, unknown> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: async <T>(key: string) => (data.has(key) ? (data.get(key) as T) : null),
    setItem: async (key, value) => {
      log.push(`set ${key}=${JSON.stringify(value)}`);
      data.set(key, value);
    },
    removeItem: async (key) => {
      log.push(`remove ${key}`);
      data.delete(key);
    },
  };
}

function harness(
  stored: Record<string, unknown> = {},
  options: { inHost?: boolean; healthy?: boolean[]; failing?: Record<string, string> } = {},
) {
  const log: Log = [];
  const store = memoryStore(stored, log);
  let baseUrl = "http://127.0.0.1:8090";
  const healthy = [...(options.healthy ?? [true])];
  const staff = { asked: 0 };
  const deps: GateDeps = {
    store,
    inHost: options.inHost ?? true,
    invoke: async (command, args) => {
      log.push(args ? `${command} ${JSON.stringify(args)}` : command);
      const failure = options.failing?.[command];
      if (failure) throw failure;
      return null;
    },
    updatePbUrl: (text) => {
      baseUrl = text.includes("://") ? text : `http://${text}`;
      log.push(`pb ${text}`);
      return baseUrl;
    },
    baseUrl: () => baseUrl,
    waitForHealth: async (url) => {
      log.push(`wait ${url}`);
      return healthy.length > 1 ? healthy.shift()! : healthy[0];
    },
    staffListAhead: () => (staff.asked += 1),
  };
  let state: GateState = initialGateState;
  const steps: string[] = [];
  const set = (patch: Partial<GateState>) => {
    state = reduceGate(state, patch);
    if (patch.step) steps.push(patch.step);
  };
  return { deps, store, log, set, steps, staff, state: () => state };
}

const commands = (log: Log) => log.filter((line) => /^[a-z_]+(_pocketbase|_mode)/.test(line));

describe("start-up sequence", () => {
  let consoleError: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    return () => consoleError.mockRestore();
  });

  it.each([
    ["an empty store", {}],
    ["a role without its flag", { app_mode: "server" }],
    ["the flag stored as text", { app_mode: "server", quenzo_mode_setup_completed: "true" }],
  ])("with %s shows the role choice and calls no host command", async (_, stored) => {
    const h = harness(stored);
    await runStartup(h.deps, h.set);
    expect(h.state().step).toBe("mode");
    expect(commands(h.log)).toEqual([]);
  });

  it("applies the stored address and shows it without its scheme", async () => {
    const h = harness({ pb_server_url: "https://10.0.0.5:8090" });
    await runStartup(h.deps, h.set);
    expect(h.log).toContain("pb https://10.0.0.5:8090");
    expect(h.state().address).toBe("10.0.0.5:8090");
  });

  it("a stored client goes to sign-in after telling the host its role", async () => {
    const h = harness({
      app_mode: "client",
      quenzo_mode_setup_completed: true,
      pb_server_url: "http://10.0.0.5:8090",
    });
    await runStartup(h.deps, h.set);
    expect(commands(h.log)).toEqual(['set_server_mode {"mode":false}']);
    expect(h.state()).toMatchObject({ step: "login", role: "client", address: "10.0.0.5:8090" });
  });

  it("a stored server starts its data server and waits on the client's address", async () => {
    const h = harness({
      app_mode: "server",
      quenzo_mode_setup_completed: true,
      pb_server_url: "http://127.0.0.1:8090",
    });
    await runStartup(h.deps, h.set);
    expect(commands(h.log)).toEqual(['set_server_mode {"mode":true}', "start_pocketbase"]);
    expect(h.log).toContain("wait http://127.0.0.1:8090");
    expect(h.steps).toEqual(["loading", "login"]);
    expect(h.state().address).toBe("127.0.0.1:8090");
  });

  it("a server that does not answer keeps its role and offers Retry", async () => {
    const h = harness(
      { app_mode: "server", quenzo_mode_setup_completed: true },
      { healthy: [false, true] },
    );
    await runStartup(h.deps, h.set);
    expect(h.state()).toMatchObject({ step: "failed", role: "server" });
    expect(h.store.data.get("app_mode")).toBe("server");
    expect(h.log.filter((l) => l.startsWith("remove"))).toEqual([]);
    await retryLocalServer(h.deps, h.set);
    expect(h.steps).toEqual(["loading", "failed", "loading", "login"]);
    expect(commands(h.log).filter((c) => c === "start_pocketbase")).toHaveLength(2);
  });

  it("asks for the staff list as soon as the server answers, and not while it does not", async () => {
    const h = harness(
      { app_mode: "server", quenzo_mode_setup_completed: true },
      { healthy: [false, true] },
    );
    await runStartup(h.deps, h.set);
    expect(h.staff.asked).toBe(0);
    await retryLocalServer(h.deps, h.set);
    expect(h.staff.asked).toBe(1);
  });

  it("takes the reads made as the pages loaded once; a later start reads the store again", async () => {
    const h = harness({ app_mode: "server", quenzo_mode_setup_completed: true });
    const reads: string[] = [];
    const getItem = h.store.getItem;
    h.store.getItem = async <T>(key: string) => {
      reads.push(key);
      return getItem<T>(key);
    };
    const modeReads = () => reads.filter((key) => key === "app_mode").length;
    startAhead(h.deps);
    expect(reads).toHaveLength(3);
    await h.store.setItem("app_mode", "client");
    await runStartup(h.deps, h.set);
    // What the store held when the pages loaded.
    expect(h.state().role).toBe("server");
    expect(modeReads()).toBe(1);
    await runStartup(h.deps, h.set);
    expect(h.state().role).toBe("client");
    expect(modeReads()).toBe(2);
  });

  it.each([
    ["a server", { app_mode: "server", pb_server_url: "http://127.0.0.1:8090" }, {}],
    [
      "a server that does not answer",
      { app_mode: "server", pb_server_url: "127.0.0.1:8090" },
      { healthy: [false] },
    ],
    ["a server without its address stored", { app_mode: "server" }, {}],
    ["a client", { app_mode: "client", pb_server_url: "http://10.0.0.5:8090" }, {}],
    [
      "a failing host",
      { app_mode: "server", pb_server_url: "http://127.0.0.1:8090" },
      { failing: { set_server_mode: "disk full", start_pocketbase: "no binary" } },
    ],
  ])(
    "%s: the start begun as the pages load does what the gate's own start does",
    async (_, stored, options) => {
      const run = async (ahead: boolean) => {
        const h = harness({ ...stored, quenzo_mode_setup_completed: true }, options);
        if (ahead) startAhead(h.deps);
        await runStartup(h.deps, h.set);
        // The address is applied to the client, the rest (host commands, waits) must match.
        const done = { host: h.log.filter((line) => !line.startsWith("pb ")), steps: h.steps };
        return { ...done, state: h.state(), staff: h.staff.asked };
      };
      expect(await run(true)).toEqual(await run(false));
    },
  );

  it("the gate joins the health wait begun ahead: one wait, and loading until it answers", async () => {
    const h = harness({
      app_mode: "server",
      quenzo_mode_setup_completed: true,
      pb_server_url: "http://127.0.0.1:8090",
    });
    let answer: (ok: boolean) => void = () => {};
    const waits: string[] = [];
    h.deps.waitForHealth = (url) => {
      waits.push(url);
      return new Promise((resolve) => (answer = resolve));
    };
    startAhead(h.deps);
    await vi.waitFor(() => expect(waits).toEqual(["http://127.0.0.1:8090"]));
    // Asked for before the gate mounts.
    expect(commands(h.log)).toEqual(['set_server_mode {"mode":true}', "start_pocketbase"]);
    const started = runStartup(h.deps, h.set);
    await vi.waitFor(() => expect(h.state().step).toBe("loading"));
    expect(h.staff.asked).toBe(0);
    answer(true);
    await started;
    expect(h.state()).toMatchObject({ step: "login", role: "server" });
    expect(waits).toHaveLength(1);
    expect(commands(h.log)).toHaveLength(2);
    expect(h.staff.asked).toBe(1);
  });

  it.each([
    [
      "a server that answers",
      { app_mode: "server", pb_server_url: "127.0.0.1:38001" },
      [true],
      "127.0.0.1:38001",
    ],
    [
      "a server that does not",
      { app_mode: "server", pb_server_url: "127.0.0.1:38001" },
      [false],
      null,
    ],
    ["a client", { app_mode: "client", pb_server_url: "http://10.0.0.5:8090" }, [true], null],
  ])(
    "%s: the wait begun ahead tells whether, and at which address, the staff list may go out",
    async (_, stored, healthy, ok) => {
      const h = harness({ ...stored, quenzo_mode_setup_completed: true }, { healthy });
      startAhead(h.deps);
      expect(await startAheadAnswered()).toBe(ok);
      // Only looked at: the gate still takes it.
      expect(takeStartAhead(h.store)).not.toBeNull();
      expect(startAheadAnswered()).toBeNull();
    },
  );

  it("a start begun on another store is not taken", async () => {
    const other = harness({ app_mode: "client", quenzo_mode_setup_completed: true });
    const h = harness({});
    startAhead(other.deps);
    await runStartup(h.deps, h.set);
    expect(h.state().step).toBe("mode");
  });

  it("host command failures during start-up are ignored", async () => {
    const h = harness(
      { app_mode: "server", quenzo_mode_setup_completed: true },
      { failing: { set_server_mode: "disk full", start_pocketbase: "no binary" } },
    );
    await runStartup(h.deps, h.set);
    expect(h.state().step).toBe("login");
  });
});

describe("confirming a role", () => {
  beforeEach(() => {
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    return () => spy.mockRestore();
  });

  it("server: stores address, role and flag, then stops and starts the data server", async () => {
    const h = harness({ pb_server_url: "http://10.0.0.5:8090" });
    await confirmRole("server", h.deps, h.set);
    expect(h.log).toEqual([
      'set_server_mode {"mode":true}',
      "pb http://127.0.0.1:8090",
      'set pb_server_url="http://127.0.0.1:8090"',
      'set app_mode="server"',
      "set quenzo_mode_setup_completed=true",
      "stop_pocketbase",
      "start_pocketbase",
      "wait http://127.0.0.1:8090",
    ]);
    expect(h.state()).toMatchObject({ step: "login", busy: false });
  });

  it("client: stores role and flag and goes to sign-in", async () => {
    const h = harness();
    await confirmRole("client", h.deps, h.set);
    expect(h.log).toEqual([
      'set_server_mode {"mode":false}',
      'set app_mode="client"',
      "set quenzo_mode_setup_completed=true",
    ]);
    expect(h.state().step).toBe("login");
  });

  it("inside the host, a failed set_server_mode stays on the role choice with the host's text", async () => {
    const h = harness(
      {},
      { failing: { set_server_mode: "Failed to persist app_mode: read-only folder" } },
    );
    await confirmRole("server", h.deps, h.set);
    expect(h.state()).toMatchObject({
      step: "mode",
      busy: false,
      error: {
        key: "home.error_connection_failed",
        detail: "Failed to persist app_mode: read-only folder",
      },
    });
    expect(h.store.data.size).toBe(0);
  });

  it("in a plain browser, the role is kept and sign-in shows", async () => {
    const h = harness({}, { inHost: false, failing: { set_server_mode: "not in host" } });
    await confirmRole("server", h.deps, h.set);
    expect(h.state().step).toBe("login");
    expect(Object.fromEntries(h.store.data)).toEqual({
      app_mode: "server",
      quenzo_mode_setup_completed: true,
    });
  });
});

describe("addresses", () => {
  it("Connect refuses an invalid address and stores nothing", async () => {
    const h = harness();
    expect(await connectClient("10.0.0.300", h.deps, h.set)).toBe(false);
    expect(h.log).toEqual([]);
  });

  it("Connect stores the normalised address, then confirms the client role", async () => {
    const h = harness();
    expect(await connectClient("192.168.1.20", h.deps, h.set)).toBe(true);
    expect(h.store.data.get("pb_server_url")).toBe("http://192.168.1.20:8090");
    expect(h.state()).toMatchObject({ address: "192.168.1.20:8090", step: "login", role: null });
    expect(h.store.data.get("app_mode")).toBe("client");
  });

  it.each([
    ["192.168.1.20", "http://192.168.1.20", true],
    ["https://pos.local:9000", "https://pos.local:9000", true],
    ["", undefined, false],
    ["10.0.0.256", undefined, false],
  ])("Update of %j stores %j", async (text, stored, accepted) => {
    const h = harness();
    expect(await updateServerAddress(text, h.deps)).toBe(accepted);
    expect(h.store.data.get("pb_server_url")).toBe(stored);
    if (stored) expect(h.log).toContain(`pb ${stored}`);
  });

  it("the role pill forgets the role but keeps the address and the running server", async () => {
    const h = harness({
      app_mode: "server",
      quenzo_mode_setup_completed: true,
      pb_server_url: "http://127.0.0.1:8090",
    });
    h.set({ role: "server", step: "login" });
    await changeRole(h.deps, h.set);
    expect(h.state()).toMatchObject({ role: null, step: "mode" });
    expect(Object.fromEntries(h.store.data)).toEqual({ pb_server_url: "http://127.0.0.1:8090" });
    expect(commands(h.log)).toEqual([]);
  });
});
