import { afterEach, describe, expect, it, vi } from "vitest";
import { waitForHealthOffThread } from "./offThreadHealth";
import { startHealthServer } from "./testing/healthServer";

let server: Awaited<ReturnType<typeof startHealthServer>> | undefined;
afterEach(async () => {
  vi.unstubAllGlobals();
  await server?.close();
  server = undefined;
});

/** A worker that answers as told, or fails to load, and records what it was sent. */
function stubWorker(outcome: boolean | "fails") {
  const seen = { posted: [] as unknown[], terminated: 0 };
  class FakeWorker {
    onmessage: ((event: MessageEvent<unknown>) => void) | null = null;
    onerror: ((event: Event) => void) | null = null;
    postMessage(message: unknown) {
      seen.posted.push(message);
      queueMicrotask(() => {
        if (outcome === "fails") this.onerror?.(new Event("error"));
        else this.onmessage?.(new MessageEvent("message", { data: outcome }));
      });
    }
    terminate() {
      seen.terminated += 1;
    }
  }
  vi.stubGlobal("Worker", FakeWorker);
  return seen;
}

describe("waitForHealthOffThread", () => {
  it.each([true, false])("answers the worker's wait (%s) and ends the worker", async (healthy) => {
    const seen = stubWorker(healthy);
    expect(await waitForHealthOffThread("http://127.0.0.1:8090")).toBe(healthy);
    expect(seen.posted).toEqual(["http://127.0.0.1:8090"]);
    expect(seen.terminated).toBe(1);
  });

  it("waits on this thread when the worker cannot load, or no worker exists", async () => {
    server = await startHealthServer([503, 200]);
    const seen = stubWorker("fails");
    expect(await waitForHealthOffThread(server.url)).toBe(true);
    expect(seen.terminated).toBe(1);
    expect(server.served()).toBe(3);

    vi.unstubAllGlobals();
    vi.stubGlobal("Worker", undefined);
    expect(await waitForHealthOffThread(server.url)).toBe(true);
    expect(server.served()).toBe(5);
  });
});
