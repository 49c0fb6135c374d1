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
  const ids = (due: QueueOrder[]) => due.map((o) => o.id);

  it("orders found ready are silent; each later call is announced once", () => {
    const keys = new CallKeys(NOW);
    expect(ids(keys.onList([order({})]))).toEqual([]);
    expect(ids(keys.onList([order({})]))).toEqual([]);
    const calledAgain = order({ queueCalledAt: new Date(NOW + 1000), callCount: 1 });
    expect(ids(keys.onList([calledAgain]))).toEqual(["o1"]);
    expect(ids(keys.onList([calledAgain]))).toEqual([]);
    expect(
      ids(keys.onList([order({ queueCalledAt: new Date(NOW + 5000), callCount: 2 })])),
    ).toEqual(["o1"]);
  });

  it("a call after the board opened is announced the first time the list shows it", () => {
    const keys = new CallKeys(NOW);
    const other = order({ id: "o2", status: "in_preparation" });
    expect(ids(keys.onList([other]))).toEqual([]);
    expect(ids(keys.onList([order({ queueCalledAt: new Date(NOW + 2000) }), other]))).toEqual([
      "o1",
    ]);
  });

  it("an older copy of a called order from a slow reload is not a new call", () => {
    const keys = new CallKeys(NOW);
    const second = order({ queueCalledAt: new Date(NOW + 9000), callCount: 1 });
    expect(ids(keys.onList([second]))).toEqual(["o1"]);
    expect(ids(keys.onList([order({ queueCalledAt: new Date(NOW + 2000) })]))).toEqual([]);
    expect(ids(keys.onList([second]))).toEqual([]);
  });

  it("an order without a queue number is never announced; another status forgets the call", () => {
    const keys = new CallKeys(NOW);
    const later = new Date(NOW + 1000);
    expect(ids(keys.onList([order({ queueNumber: "", queueCalledAt: later })]))).toEqual([]);
    expect(ids(keys.onList([order({ queueNumber: "", queueCalledAt: later })]))).toEqual([]);
    const ready = order({ id: "o2", queueCalledAt: later });
    expect(ids(keys.onList([ready]))).toEqual(["o2"]);
    expect(ids(keys.onList([order({ id: "o2", status: "in_preparation" })]))).toEqual([]);
    expect(ids(keys.onList([ready]))).toEqual(["o2"]);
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
  it("Ready is newest call first, keeps a ready number however long ago it was called", () => {
    expect(readyOrders(list, NOW, 5).map((o) => o.id)).toEqual([
      "newer",
      "older",
      "expired",
      "nocall",
    ]);
  });
  it("a handed-over order stays for the delay after its hand-over, then leaves", () => {
    const done = (id: string, ago: number) =>
      order({ id, status: "completed", completedAt: new Date(NOW - ago).toISOString() });
    const handed = [done("just", 2000), done("gone", 6000), order({ id: "waiting" })];
    expect(readyOrders(handed, NOW, 5).map((o) => o.id)).toEqual(["just", "waiting"]);
    expect(readyOrders(handed, NOW, 0).map((o) => o.id)).toEqual(["waiting"]);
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
