import { describe, expect, it, vi } from "vitest";
import { addressText, applyMode, canApply, currentRole, type ModeDeps } from "./applyMode";

function deps(refuse: string[] = []) {
  const calls: string[] = [];
  const stored: Record<string, unknown> = {};
  const d: ModeDeps = {
    invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
      calls.push(`${command}${args ? " " + JSON.stringify(args) : ""}`);
      if (refuse.includes(command)) throw new Error("refused");
      return true;
    }),
    setItem: vi.fn(async (key: string, value: unknown) => {
      stored[key] = value;
    }),
    updatePbUrl: vi.fn((url: string) => calls.push(`url ${url}`)),
    relaunch: vi.fn(async () => {
      calls.push("relaunch");
      if (refuse.includes("relaunch")) throw new Error("not in host");
    }),
    reload: vi.fn(() => calls.push("reload")),
  };
  return { d, calls, stored };
}

describe("application mode", () => {
  it("a client stores the full address, stops its data server, then restarts", async () => {
    const { d, calls, stored } = deps(["stop_pocketbase"]);
    await applyMode("client", " 192.168.1.10 ", d);
    expect(stored).toEqual({
      app_mode: "client",
      quenzo_mode_setup_completed: true,
      pb_server_url: "http://192.168.1.10:8090",
    });
    expect(calls).toEqual([
      'set_server_mode {"mode":false}',
      "url http://192.168.1.10:8090",
      "stop_pocketbase",
      "relaunch",
    ]);
  });

  it("a server goes back to the local address and reloads when the restart is refused", async () => {
    const { d, calls, stored } = deps(["set_server_mode", "relaunch"]);
    await applyMode("server", "", d);
    expect(stored.pb_server_url).toBe("http://127.0.0.1:8090");
    expect(calls).not.toContain("stop_pocketbase");
    expect(calls.at(-1)).toBe("reload");
  });

  it("keeps an address with a scheme and a port as typed", async () => {
    const { d, stored } = deps();
    await applyMode("client", "https://pos.local:9000", d);
    expect(stored.pb_server_url).toBe("https://pos.local:9000");
  });

  it.each([
    ["server", "server", "", false],
    ["server", "client", "", false],
    ["server", "client", "10.0.0.2", true],
    ["client", "client", "10.0.0.3", true],
    ["client", "server", "", true],
  ] as const)("current %s, selected %s, address %j: %s", (current, selected, address, ok) => {
    expect(canApply(current, selected, address, false)).toBe(ok);
    expect(canApply(current, selected, address, true)).toBe(false);
  });

  it("reads the role from the host, else the stored one", async () => {
    const failing = { invoke: async () => Promise.reject(new Error("no host")) };
    expect(await currentRole(failing, "client")).toBe("client");
    expect(await currentRole(failing, undefined)).toBe("server");
    expect(await currentRole({ invoke: async () => false }, "server")).toBe("client");
    expect(addressText("http://127.0.0.1:8090")).toBe("127.0.0.1:8090");
  });
});
