import { describe, expect, it } from "vitest";
import type { DispatchLine, KitchenDispatch, KitchenDispatchStatus } from "./kitchenDispatch";
import {
  boardColumns,
  boardIndex,
  columnsOf,
  elapsedOf,
  expiredCount,
  fadingAt,
  paymentLabel,
  shownLines,
} from "./kdsBoard";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const ago = (ms: number) => new Date(NOW - ms);
const MIN = 60_000;

const card = (
  id: string,
  status: KitchenDispatchStatus,
  sent: Date,
  items: DispatchLine[] = [{ name: "Soup", quantity: 1, stationId: "S" }],
  archived = false,
): KitchenDispatch => ({ id, dispatchBatchId: "b", status, timestamp: sent, items, archived });

describe("elapsed time", () => {
  it.each([
    [12 * MIN + 5_000, "12:05", "amber"],
    [7 * MIN - 1_000, "6:59", "normal"],
    [7 * MIN, "7:00", "amber"],
    [15 * MIN - 1, "14:59", "amber"],
    [15 * MIN, "15:00", "red"],
    [0, "0:00", "normal"],
  ])("%i ms shows %s (%s)", (ms, text, urgency) => {
    expect(elapsedOf(ago(ms), NOW)).toEqual({ text, urgency });
  });

  it("a card without a readable time shows 0:00", () => {
    expect(elapsedOf(new Date(NaN), NOW).text).toBe("0:00");
    expect(elapsedOf(undefined, NOW).text).toBe("0:00");
  });
});

describe("which cards show", () => {
  it("keeps cards under 12 hours, drops archived ones, counts an unreadable time as recent", () => {
    const cards = [
      card("young", "new", ago(11 * 60 * MIN + 59 * MIN)),
      card("old", "new", ago(12 * 60 * MIN)),
      card("nodate", "new", new Date(NaN)),
      card("archived", "new", ago(MIN), undefined, true),
      card("oldready", "ready", ago(12 * 60 * MIN)),
    ];
    const { fresh, recall } = boardColumns(cards, "all", NOW);
    expect(fresh.map((c) => c.id).sort()).toEqual(["nodate", "young"]);
    expect(recall).toEqual([]);
  });

  it("sorts New and Preparing oldest first and keeps the 15 newest ready cards", () => {
    const ready = Array.from({ length: 20 }, (_, i) => card(`r${i}`, "ready", ago(i * MIN)));
    const cards = [
      card("n2", "new", ago(MIN)),
      card("n1", "new", ago(5 * MIN)),
      card("p1", "preparing", ago(9 * MIN)),
      card("p2", "preparing", ago(2 * MIN)),
      ...ready,
    ];
    const cols = boardColumns(cards, "all", NOW);
    expect(cols.fresh.map((c) => c.id)).toEqual(["n1", "n2"]);
    expect(cols.preparing.map((c) => c.id)).toEqual(["p1", "p2"]);
    expect(cols.recall.map((c) => c.id)).toEqual(ready.slice(0, 15).map((c) => c.id));
  });

  it("a station filter shows cards with a live line of it, and only its lines", () => {
    const mixed = card("mixed", "new", ago(MIN), [
      { name: "Soup", quantity: 1, stationId: "S" },
      { name: "Steak", quantity: 1, stationId: "T" },
    ]);
    const struck = card("struck", "new", ago(MIN), [
      { name: "Soup", quantity: 1, stationId: "S", removed: true },
      { name: "Steak", quantity: 1, stationId: "T" },
    ]);
    expect(boardColumns([mixed, struck], "S", NOW).fresh.map((c) => c.id)).toEqual(["mixed"]);
    expect(shownLines(mixed, "S", NOW).map((l) => l.line.name)).toEqual(["Soup"]);
    expect(shownLines(mixed, "all", NOW).map((l) => l.line.name)).toEqual(["Soup", "Steak"]);
  });
});

describe("a board sorted once", () => {
  const HOUR = 60 * MIN;
  // Sent 11 h 58, 11 h 59 and 1 min ago, and one without a time; shuffled on purpose.
  const cards = [
    card("p-young", "preparing", ago(MIN)),
    card("n-1159", "new", ago(11 * HOUR + 59 * MIN)),
    card("nodate", "new", new Date(NaN)),
    card("p-1158", "preparing", ago(11 * HOUR + 58 * MIN)),
    card("n-young", "new", ago(MIN)),
  ];
  const index = boardIndex(cards, "all");

  it.each([
    [0, ["nodate", "n-1159", "n-young"], ["p-1158", "p-young"]],
    [MIN - 1, ["nodate", "n-1159", "n-young"], ["p-1158", "p-young"]],
    [MIN, ["nodate", "n-young"], ["p-1158", "p-young"]],
    [2 * MIN, ["nodate", "n-young"], ["p-young"]],
    [12 * HOUR, ["nodate"], []],
  ])("%i ms later shows New %j and Preparing %j", (later, fresh, preparing) => {
    const cols = columnsOf(index, expiredCount(index, NOW + later));
    expect(cols.fresh.map((c) => c.id)).toEqual(fresh);
    expect(cols.preparing.map((c) => c.id)).toEqual(preparing);
    expect(cols).toEqual(boardColumns(cards, "all", NOW + later));
  });

  it("reads a replaced card's times afresh", () => {
    const before = card("c", "new", ago(MIN), [{ name: "Soup" }]);
    expect(fadingAt(before, NOW)).toBe(Number.POSITIVE_INFINITY);
    const after = {
      ...before,
      items: [{ ...before.items[0]!, removed: true, removedAt: ago(0).toISOString() }],
    };
    expect(fadingAt(after, NOW)).toBe(NOW);
  });
});

describe("removed lines", () => {
  const removedAt = (ms: number) => ({
    name: "Soup",
    quantity: 1,
    removed: true,
    removedAt: ago(ms).toISOString(),
  });
  it.each([
    [0, 1],
    [2250, 0.5],
    [4000, 0.15],
    [4499, 0.15],
  ])("at %i ms the line shows with opacity %f", (ms, opacity) => {
    const [shown] = shownLines(card("c", "new", ago(MIN), [removedAt(ms)]), "all", NOW);
    expect(shown.opacity).toBeCloseTo(opacity, 2);
  });

  it("is gone at 4.5 s, and one without a removal time stays", () => {
    expect(shownLines(card("c", "new", ago(MIN), [removedAt(4500)]), "all", NOW)).toEqual([]);
    const kept = card("c", "new", ago(MIN), [{ name: "Soup", removed: true }]);
    expect(shownLines(kept, "all", NOW)).toHaveLength(1);
  });
});

it.each([
  [{ paymentStatus: "paid", isTermPayment: false }, "PAID"],
  [{ paymentStatus: "partial", isTermPayment: true }, "PARTIAL"],
  [{ paymentStatus: "unpaid", isTermPayment: true }, "CREDIT"],
  [{ paymentStatus: "", isTermPayment: false }, "UNPAID"],
  [undefined, "UNPAID"],
])("payment label of %o is %s", (order, label) => {
  expect(paymentLabel(order)).toBe(label);
});

describe("fading time", () => {
  it("is now while a removed line fades, and a time that hides it for good afterwards", () => {
    const line = (ms: number) => ({
      name: "Soup",
      removed: true,
      removedAt: ago(ms).toISOString(),
    });
    const fading = card("c", "new", ago(MIN), [line(1000), { name: "Tea" }]);
    expect(fadingAt(fading, NOW)).toBe(NOW);
    const faded = card("c", "new", ago(MIN), [line(60_000), { name: "Tea" }]);
    const at = fadingAt(faded, NOW);
    expect(fadingAt(faded, NOW + 1000)).toBe(at);
    expect(shownLines(faded, "all", at).map((l) => l.line.name)).toEqual(["Tea"]);
  });
});
