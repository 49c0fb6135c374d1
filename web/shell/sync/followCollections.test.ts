import { afterEach, describe, expect, it, vi } from "vitest";
import { followCollections, type SubscribeAll } from "./followCollections";

afterEach(() => vi.useRealTimers());

/** A stand-in realtime client: `fire(name)` delivers a change of that collection. */
function liveStandIn(refuse: string[] = []) {
  const listeners = new Map<string, () => void>();
  const closed: string[] = [];
  const subscribe: SubscribeAll = async (name, onChange) => {
    if (refuse.includes(name)) throw new Error("forbidden");
    listeners.set(name, onChange);
    return async () => {
      closed.push(name);
      throw new Error("connection gone");
    };
  };
  /** Follows the collections through this client, a burst ending after 300 ms of quiet. */
  const follow = (names: string[], reload: () => Promise<void>) =>
    followCollections(names, reload, { delayMs: 300, label: "test", subscribe });
  return { subscribe, follow, fire: (name: string) => listeners.get(name)?.(), closed, listeners };
}

describe("a store following collections", () => {
  it("reloads once per burst of changes, across the collections, after the changes stop", async () => {
    vi.useFakeTimers();
    const live = liveStandIn();
    const reload = vi.fn(async () => {});
    const stop = await live.follow(["products", "supplements"], reload);
    live.fire("products");
    await vi.advanceTimersByTimeAsync(200);
    live.fire("supplements");
    await vi.advanceTimersByTimeAsync(200);
    live.fire("products");
    expect(reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(300);
    expect(reload).toHaveBeenCalledTimes(1);
    live.fire("supplements");
    await vi.advanceTimersByTimeAsync(300);
    expect(reload).toHaveBeenCalledTimes(2);
    stop();
  });

  it("never runs two reloads at once: a change heard during one reloads again after it", async () => {
    vi.useFakeTimers();
    const live = liveStandIn();
    const finishes: Array<() => void> = [];
    let running = 0;
    let most = 0;
    const reload = vi.fn(
      () =>
        new Promise<void>((resolve) => {
          most = Math.max(most, ++running);
          finishes.push(() => {
            running--;
            resolve();
          });
        }),
    );
    const stop = await live.follow(["products"], reload);
    live.fire("products");
    await vi.advanceTimersByTimeAsync(300);
    live.fire("products");
    await vi.advanceTimersByTimeAsync(300);
    live.fire("products");
    await vi.advanceTimersByTimeAsync(300);
    expect(reload).toHaveBeenCalledTimes(1);
    finishes.shift()!();
    await vi.advanceTimersByTimeAsync(0);
    // The changes heard meanwhile make one more reload, which reads after all of them.
    expect(reload).toHaveBeenCalledTimes(2);
    finishes.shift()!();
    await vi.advanceTimersByTimeAsync(1000);
    expect([reload.mock.calls.length, most]).toEqual([2, 1]);
    stop();
  });

  it("keeps following after a failed reload or a refused subscription, and stops cleanly", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const live = liveStandIn(["promotions"]);
    const reload = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue(undefined);
    const stop = await live.follow(["products", "promotions"], reload);
    live.fire("products");
    await vi.advanceTimersByTimeAsync(300);
    live.fire("products");
    await vi.advanceTimersByTimeAsync(300);
    expect(reload).toHaveBeenCalledTimes(2);
    // A change pending when the follower stops never reloads; closing a lost connection is quiet.
    live.fire("products");
    expect(() => stop()).not.toThrow();
    await vi.advanceTimersByTimeAsync(1000);
    expect(reload).toHaveBeenCalledTimes(2);
    expect(live.closed).toEqual(["products"]);
    expect(warn).toHaveBeenCalledTimes(2);
    warn.mockRestore();
  });
});
