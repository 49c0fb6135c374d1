import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installAudioStandIn, type AudioRecord } from "../shell/testing/audioStandIn";
import { announceReady } from "./announce";
import { CallKeys, preparingOrders, readyOrders, tileFontPx, type QueueOrder } from "./queueBoard";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const order = (fields: Partial<QueueOrder>): QueueOrder => ({
  id: "o1",
  orderNumber: "P-1",
  status: "ready",
  timestamp: new Date(NOW - 60_000),
  queueNumber: "042",
  queueCalledAt: new Date(NOW - 1000),
  callCount: 0,
  ...fields,
});

describe("call keys", () => {
  it("orders found ready are silent; a new call of one is announced, a repeat is not", () => {
    const keys = new CallKeys(NOW);
    const known = order({});
    keys.onList([known]);
    expect(keys.onEvent(known)).toBe(false);
    const calledAgain = order({ queueCalledAt: new Date(NOW), callCount: 1 });
    expect(keys.onEvent(calledAgain)).toBe(true);
    expect(keys.onEvent(calledAgain)).toBe(false);
    expect(keys.onEvent(order({ queueCalledAt: new Date(NOW + 5000), callCount: 2 }))).toBe(true);
  });

  it("a call after the board opened is announced even when the list shows it first", () => {
    const keys = new CallKeys(NOW);
    const fresh = order({ queueCalledAt: new Date(NOW + 2000) });
    keys.onList([fresh]);
    expect(keys.onEvent(fresh)).toBe(true);
  });

  it("an order without a queue number is never announced; another status forgets the key", () => {
    const keys = new CallKeys(NOW);
    expect(keys.onEvent(order({ id: "o2", queueNumber: "" }))).toBe(false);
    const ready = order({});
    expect(keys.onEvent(ready)).toBe(true);
    expect(keys.onEvent(order({ status: "in_preparation" }))).toBe(false);
    expect(keys.onEvent(ready)).toBe(true);
  });
});

describe("columns", () => {
  const list = [
    order({ id: "sent", status: "sent_to_kitchen" }),
    order({ id: "prep", status: "in_preparation" }),
    order({ id: "byhand", status: "preparing" }),
    order({ id: "older", queueCalledAt: new Date(NOW - 3000) }),
    order({ id: "newer", queueCalledAt: new Date(NOW - 1000) }),
    order({ id: "expired", queueCalledAt: new Date(NOW - 6000) }),
    order({ id: "nocall", queueCalledAt: undefined }),
    order({ id: "stale", timestamp: new Date(NOW - 12 * 3_600_000) }),
  ];
  it("Preparing holds the kitchen's statuses only", () => {
    expect(preparingOrders(list, NOW).map((o) => o.id)).toEqual(["sent", "prep"]);
  });
  it("Ready is newest call first, without expired or stale orders", () => {
    expect(readyOrders(list, NOW, 5).map((o) => o.id)).toEqual(["newer", "older", "nocall"]);
  });
  it("a delay of 0 keeps every ready order", () => {
    expect(readyOrders(list, NOW, 0).map((o) => o.id)).toEqual([
      "newer",
      "older",
      "expired",
      "nocall",
    ]);
  });
});

it.each([
  [3.75, 3, 400, 60],
  [3.75, 8, 200, 36.26],
  [2, 0, 100, 32],
])("a %f rem tile with %i characters %i px wide gets %f px", (base, chars, width, px) => {
  expect(tileFontPx(base, chars, width)).toBeCloseTo(px, 2);
});

describe("announcing", () => {
  let audio: AudioRecord;
  beforeEach(() => {
    vi.useFakeTimers();
    audio = installAudioStandIn();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("chimes at once and speaks 500 ms later", () => {
    announceReady("042");
    expect(audio.chimes.map((notes) => notes.map((n) => n.frequency))).toEqual([
      [587.33, 698.46, 880],
    ]);
    vi.advanceTimersByTime(499);
    expect(audio.spoken).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(audio.spoken).toEqual([
      { text: "Order number 042 is ready for pickup", rate: 0.85, pitch: 1 },
    ]);
    expect(audio.cancels).toBe(1);
  });

  it("without speech synthesis logs and goes on", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.stubGlobal("speechSynthesis", undefined);
    announceReady("042");
    vi.advanceTimersByTime(500);
    expect(audio.chimes).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith("Speech synthesis failed:", expect.anything());
  });
});
