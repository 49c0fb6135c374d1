import PocketBase from "pocketbase";
import { afterEach, describe, expect, it, vi } from "vitest";
import { attachLateListeners } from "./realtimeAttach";

/** A stand-in for the browser's EventSource: the test plays the server's side. */
class FakeEventSource {
  static last: FakeEventSource | null = null;
  listeners = new Map<string, Set<(e: MessageEvent) => void>>();
  onerror: ((e: Event) => void) | null = null;
  constructor(public url: string) {
    FakeEventSource.last = this;
  }
  addEventListener(type: string, fn: (e: MessageEvent) => void) {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(fn);
  }
  removeEventListener(type: string, fn: (e: MessageEvent) => void) {
    this.listeners.get(type)?.delete(fn);
  }
  close() {}
  emit(type: string, data: unknown, lastEventId = "") {
    const event = { data: JSON.stringify(data), lastEventId } as MessageEvent;
    for (const fn of [...(this.listeners.get(type) ?? [])]) fn(event);
  }
}

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => (resolve = r));
  return { promise, resolve };
}

afterEach(() => vi.unstubAllGlobals());

describe("a second listener of a topic added while the realtime connection is being made", () => {
  it("hears the topic's events", async () => {
    const posted = deferred();
    const answer = deferred();
    vi.stubGlobal("EventSource", FakeEventSource);
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => {
        posted.resolve();
        await answer.promise;
        return new Response(null, { status: 204 });
      }),
    );
    const client = new PocketBase("http://127.0.0.1:1");
    client.autoCancellation(false);
    attachLateListeners(client);
    const first = vi.fn();
    const second = vi.fn();

    const one = client.collection("orders").subscribe("*", first);
    await vi.waitFor(() => expect(FakeEventSource.last).not.toBeNull());
    FakeEventSource.last!.emit("PB_CONNECT", { clientId: "c1" }, "c1");
    await posted.promise;
    // The subscriptions are on their way to the server: the same topic gets a second listener.
    const two = client.collection("orders").subscribe("*", second);
    answer.resolve();
    await Promise.all([one, two]);

    FakeEventSource.last!.emit("orders/*", { action: "update", record: { id: "o1" } });
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);
  });
});
