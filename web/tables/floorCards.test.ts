import { describe, expect, it } from "vitest";
import type { Order } from "../pos/orders/orderTypes";
import type { PosTable, TableStatus } from "../pos/state/tablesApi";
import {
  cardColour,
  badgeColour,
  cleanupCandidates,
  clampPosition,
  elapsedText,
  filterCards,
  floorCards,
  isClick,
  isOverdue,
  personsOf,
  placeNewTable,
  reuseCards,
  withTime,
  type TableCard,
} from "./floorCards";

const NOW = new Date(2026, 2, 5, 20, 0).getTime();
const minutesAgo = (m: number) => new Date(NOW - m * 60_000);
const table = (id: string, fields: Partial<PosTable> = {}): PosTable => ({
  id,
  label: id,
  seats: 4,
  floorId: "f1",
  x: 0,
  y: 0,
  ...fields,
});
const order = (fields: Partial<Order>): Order =>
  ({
    id: "o",
    tableId: "t1",
    guests: 0,
    total: 0,
    items: [],
    status: "pending",
    timestamp: minutesAgo(10),
    ...fields,
  }) as Order;
const statuses = (map: Record<string, TableStatus>) => (id: string) => map[id] ?? "available";
const settings = { tracking: true, sharing: false, limit: 30, ignoreActive: false };

describe("floor cards", () => {
  it("a shared table sums guests and totals of its two orders; reserved and cleaning read occupied", () => {
    const cards = floorCards(
      [table("t1"), table("t2"), table("t3"), table("other", { floorId: "f2" })],
      "f1",
      statuses({ t1: "dine-in", t2: "reserved", t3: "cleaning" }),
      [
        order({ id: "a", orderNumber: "0007", guests: 2, total: 30, timestamp: minutesAgo(75) }),
        order({ id: "b", guests: 3, total: 12.5 }),
      ],
      { t2: { x: 300, y: 40 } },
      NOW,
    );
    expect(cards.map((c) => c.id)).toEqual(["t1", "t2", "t3"]);
    expect(cards[0]).toMatchObject({
      status: "occupied",
      orderCount: 2,
      isShared: true,
      guestCount: 5,
      currentTotal: 42.5,
      orderNumber: "0007",
      timeElapsed: "1h 15m",
    });
    expect(cards.map((c) => c.status)).toEqual(["occupied", "occupied", "occupied"]);
    expect([cards[1]!.x, cards[1]!.y]).toEqual([300, 40]);
    expect(elapsedText(59)).toBe("59m");
  });

  it.each([
    [23, "ontime"],
    [24, "warning"],
    [30, "overdue"],
  ])("at limit 30 a table held %i minutes is %s", (minutes, colour) => {
    const [card] = floorCards(
      [table("t1")],
      "f1",
      statuses({ t1: "dine-in" }),
      [order({ timestamp: minutesAgo(minutes) })],
      {},
      NOW,
    );
    const timed = withTime(card!, [], settings, NOW);
    expect(cardColour(timed, 30)).toBe(colour);
    expect(isOverdue(timed, [], 30, NOW)).toBe(minutes >= 30);
  });

  it.each([
    [4, "plain", "ontime"],
    [5, "overdue", "overdue"],
  ])(
    "an order with lines changed %i minutes ago past the limit: colour %s, badge %s",
    (changed, colour, badge) => {
      const open = order({
        timestamp: minutesAgo(45),
        updated: minutesAgo(changed),
        items: [{ name: "Tea" }],
      });
      const [card] = floorCards([table("t1")], "f1", statuses({ t1: "dine-in" }), [open], {}, NOW);
      const timed = withTime(card!, [], { ...settings, ignoreActive: true }, NOW);
      expect([cardColour(timed, 30), badgeColour(timed, 30)]).toEqual([colour, badge]);
      expect(isOverdue(timed, [], 30, NOW)).toBe(true);
    },
  );

  it("with sharing on there is no time, and without an open order the served order counts", () => {
    const [card] = floorCards([table("t1")], "f1", statuses({ t1: "dine-in" }), [], {}, NOW);
    expect(withTime(card!, [], { ...settings, sharing: true }, NOW).elapsedMin).toBeNull();
    const served = [
      order({ table: { id: "t1", name: "t1" }, status: "ready", timestamp: minutesAgo(12) }),
    ];
    expect(withTime(card!, served, settings, NOW).elapsedMin).toBe(12);
  });

  it.each([
    [[], { x: 50, y: 50 }],
    [[{ x: 50, y: 50 }], { x: 200, y: 50 }],
    [[50, 200, 350, 500, 650, 800, 950, 1100].map((x) => ({ x, y: 50 })), { x: 100, y: 200 }],
  ])("a new table among %j goes to %j", (cards, place) => {
    expect(placeNewTable(cards)).toEqual(place);
  });

  it("a 4 px release is a click, 5 px a drag; a drag stops at the canvas edge", () => {
    expect(isClick(4, 0)).toBe(true);
    expect(isClick(3, 4)).toBe(false);
    expect(clampPosition(1400, -20)).toEqual({ x: 1000, y: 0 });
    expect(clampPosition(200, 900)).toEqual({ x: 200, y: 600 });
  });

  it("rebuilt cards equal field for field keep their objects, and the list too", () => {
    const make = () =>
      floorCards([table("t1"), table("t2")], "f1", statuses({}), [], {}, NOW) as TableCard[];
    const first = make();
    expect(reuseCards(first, make())).toBe(first);
    const moved = make();
    moved[1] = { ...moved[1]!, x: 99 };
    const next = reuseCards(first, moved);
    expect(next).not.toBe(first);
    expect(next[0]).toBe(first[0]);
    expect(next[1]).not.toBe(first[1]);
  });

  it("filters by search on label or guest, status and waiter", () => {
    const cards = [
      { id: "a", label: "Terrace 1", status: "available", waiterId: "w1" },
      { id: "b", label: "B", guestName: "Lina", status: "occupied", waiterId: "w2" },
    ] as TableCard[];
    const base = { search: "", status: "all", waiterId: "all", overdueOnly: false } as const;
    expect(filterCards(cards, { ...base, search: "lin" }, () => false).map((c) => c.id)).toEqual([
      "b",
    ]);
    expect(
      filterCards(cards, { ...base, status: "available" }, () => false).map((c) => c.id),
    ).toEqual(["a"]);
    expect(filterCards(cards, { ...base, waiterId: "w2" }, () => false).map((c) => c.id)).toEqual([
      "b",
    ]);
  });

  it.each([
    [{ t1: "dine-in", t2: "dine-in", t3: "reserved" }, "t1", true, ["t2"]],
    [{ t1: "dine-in", t2: "available" }, "t1", false, ["t1"]],
    [{ t1: "dine-in" }, null, true, ["t1"]],
  ] as const)(
    "clean-up of %j with the till on %s (busy %s) asks for %j",
    (map, till, busy, ids) => {
      expect(cleanupCandidates(map, till, busy)).toEqual(ids);
    },
  );

  it.each([
    ["abc", 1],
    ["0", 1],
    ["3", 3],
  ])("persons %s give %i", (text, n) => {
    expect(personsOf(text)).toBe(n);
  });
});
