import { afterEach, describe, expect, it, vi } from "vitest";
import { cloudRequest, isServerTerminal, setCloudConfig } from "./cloudBridge";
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

afterEach(() => vi.unstubAllGlobals());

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
