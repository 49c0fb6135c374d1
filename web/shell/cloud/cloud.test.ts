import { afterEach, describe, expect, it, vi } from "vitest";
import { pb } from "../pb";
import {
  CLOUD_LINK_GRANT_ROUTE,
  cloudRequest,
  isServerTerminal,
  setCloudConfig,
} from "./cloudBridge";
import { useCloudStore } from "./useCloudStore";

function fakeHost(answer: (command: string, args: unknown) => unknown) {
  const calls: [string, unknown][] = [];
  vi.stubGlobal("window", {
    __QUENZO__: {
      invoke: async (command: string, args: unknown) => {
        calls.push([command, args]);
        return answer(command, args);
      },
    },
  });
  return calls;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("cloud bridge", () => {
  it("sends a missing body and a missing key as null", async () => {
    const calls = fakeHost(() => ({ status: 200, body: {} }));
    await cloudRequest("GET", "/heartbeat");
    await setCloudConfig("https://svc.test", "", true);
    await setCloudConfig("https://svc.test", undefined, false);
    expect(calls).toEqual([
      ["cloud_request", { method: "GET", path: "/heartbeat", body: null }],
      ["set_cloud_config", { baseUrl: "https://svc.test", apiKey: "", enabled: true }],
      ["set_cloud_config", { baseUrl: "https://svc.test", apiKey: null, enabled: false }],
    ]);
  });

  it.each([
    ["", "https://svc.test", false],
    ["https://svc.test", "https://svc.test/", false],
    ["https://svc.test", "https://other.test", true],
    ["https://svc.test", "", true],
  ])(
    "from %j to %j asks the data server for the address grant first: %s",
    async (stored, typed, asks) => {
      const calls = fakeHost(() => null);
      const send = vi.spyOn(pb, "send").mockResolvedValue({ ok: true });
      await setCloudConfig(typed, null, true, stored);
      expect(send.mock.calls.map((c) => c[0])).toEqual(asks ? [CLOUD_LINK_GRANT_ROUTE] : []);
      expect(calls.map((c) => c[0])).toEqual(["set_cloud_config"]);
    },
  );

  it("leaves the host alone when the grant is refused", async () => {
    const calls = fakeHost(() => null);
    const refused = Object.assign(new Error("forbidden"), { status: 403 });
    vi.spyOn(pb, "send").mockRejectedValue(refused);
    await expect(setCloudConfig("https://other.test", null, true, "https://svc.test")).rejects.toBe(
      refused,
    );
    expect(calls).toEqual([]);
  });

  it("passes the host's refusal on unchanged", async () => {
    fakeHost(() => {
      throw "cloud_request is only available on the server terminal.";
    });
    await expect(cloudRequest("POST", "/orders/1/ack", {})).rejects.toBe(
      "cloud_request is only available on the server terminal.",
    );
  });

  it("answers false without the host or when the host fails", async () => {
    expect(await isServerTerminal()).toBe(false);
    fakeHost(() => true);
    expect(await isServerTerminal()).toBe(true);
    fakeHost(() => {
      throw "no";
    });
    expect(await isServerTerminal()).toBe(false);
  });
});

describe("useCloudStore", () => {
  it("merges a partial status and counts configuration saves", () => {
    useCloudStore.getState().setStatus({ enabled: true, restaurantStatus: "open" });
    useCloudStore.getState().setStatus({ connected: true });
    useCloudStore.getState().bumpConfigVersion();
    expect(useCloudStore.getState()).toMatchObject({
      enabled: true,
      connected: true,
      restaurantStatus: "open",
      configVersion: 1,
    });
  });
});
