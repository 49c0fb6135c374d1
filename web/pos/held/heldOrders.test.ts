import { describe, expect, it, vi } from "vitest";

await vi.hoisted(async () =>
  (await import("../../shell/testing/pageStorage")).installPageStorage(),
);

import type { HeldOrder } from "./heldOrders";

const {
  deletableEmpty,
  heldBadgeCount,
  heldOrderKind,
  heldOrdersOf,
  heldPagerOf,
  payAllCandidates,
  payAllSummary,
  statusBadgeOf,
} = await import("./heldOrders");

const LINE = { cartId: "l", id: "p", name: "Tagine", quantity: 1, basePrice: 10, totalPrice: 10 };
const order = (fields: Partial<HeldOrder> = {}): HeldOrder =>
  ({
    id: Math.random().toString(36).slice(2),
    items: [LINE],
    orderType: "dine-in",
    sourceType: "POS",
    total: 10,
    discount: 0,
    tax: 0,
    ...fields,
  }) as HeldOrder;

describe("heldOrderKind", () => {
  it.each([
    ["no lines, even from the kiosk", { items: [], sourceType: "KIOSK" }, "empty"],
    [
      "no lines, a delivery with a driver",
      { items: [], orderType: "delivery", livreurId: "d1" },
      "empty",
    ],
    ["the kiosk's, whatever its type", { sourceType: "KIOSK", orderType: "takeaway" }, "kiosk"],
    [
      "online, a delivery with a driver",
      { sourceType: "ONLINE", orderType: "delivery", livreurId: "d1" },
      null,
    ],
    ["online, a delivery without one", { sourceType: "ONLINE", orderType: "delivery" }, "online"],
    [
      "online, a takeaway with a driver name",
      { sourceType: "ONLINE", livreurName: "Ali", orderType: "takeaway" },
      "online",
    ],
    ["a till delivery with a driver", { orderType: "delivery", livreurName: "Ali" }, null],
    ["a till delivery without one", { orderType: "delivery" }, "delivery"],
    ["dine-in", { orderType: "dine-in" }, "dine-in"],
    ["takeaway", { orderType: "takeaway" }, "takeaway"],
    ["an unknown type", { orderType: "catering" }, null],
  ] as const)("%s", (_, fields, kind) => {
    expect(heldOrderKind(order(fields as Partial<HeldOrder>))).toBe(kind);
  });

  it("lists and counts every open order but the live one, none of kind none", () => {
    const live = order({ id: "live" });
    const pending = [
      live,
      order({ orderType: "delivery", livreurId: "d1" }),
      order({ items: [] }),
      order({ orderType: "takeaway" }),
    ];
    const byKind = heldOrdersOf(pending, "live");
    expect(byKind["dine-in"]).toEqual([]);
    expect(byKind.empty).toHaveLength(1);
    expect(byKind.takeaway).toHaveLength(1);
    expect(heldBadgeCount(pending, "live")).toBe(2);
    expect(heldBadgeCount(pending, null)).toBe(3);
  });
});

describe("deletableEmpty", () => {
  const empty = (fields: Partial<HeldOrder>) => order({ items: [], ...fields });
  it.each([
    ["held and empty", {}, true],
    ["emptied after the kitchen had it", { status: "sent_to_kitchen" }, true],
    ["with a line", { items: [LINE] }, false],
    ["partly paid", { paymentStatus: "partial" }, false],
    ["with money on it", { amountPaid: 5 }, false],
    ["handed over", { status: "completed" }, false],
  ] as const)("%s: %s", (_, fields, deletable) => {
    expect(deletableEmpty(empty(fields as Partial<HeldOrder>))).toBe(deletable);
  });
});

describe("a held order's badges", () => {
  it.each([
    ["sent_to_kitchen", "status.sent"],
    ["in_preparation", "status.preparing"],
    ["preparing", "status.preparing"],
    ["cooking", "status.preparing"],
    ["ready", "status.ready"],
    ["out_for_delivery", "status.out_for_delivery"],
    ["served", "status.served"],
    ["completed", "status.completed"],
    ["cancelled", "status.cancelled"],
    ["refunded", "status.refunded"],
    ["pending", "status.pending"],
    ["", "status.pending"],
    ["on_hold", "status.pending"],
  ])("status %j shows %s", (status, key) => {
    expect(statusBadgeOf(status)[0]).toBe(key);
  });

  it.each([
    ["assigned", "12", "12"],
    ["assigned", "  ", null],
    ["released", "12", null],
    ["", "12", null],
  ])("pager %s %j shows %j", (pagerStatus, pagerNumber, shown) => {
    expect(heldPagerOf({ pagerStatus, pagerNumber })).toBe(shown);
  });
});

describe("Pay All Now", () => {
  it("captures listed orders with lines that are not paid, and sums them per kind in cents", () => {
    const pending = [
      order({ id: "a", total: 0.1 }),
      order({ id: "b", total: 0.2, orderType: "takeaway" }),
      order({ id: "c", total: 5, sourceType: "KIOSK", orderType: "takeaway" }),
      order({ id: "d", total: 7, orderType: "delivery" }),
      order({ id: "e", total: 9, paymentStatus: "paid" }),
      order({ id: "f", items: [], total: 0 }),
      order({ id: "g", total: 4, orderType: "delivery", livreurId: "d1" }),
      // A stored total that is not a number: the lines' total stands in.
      order({ id: "h", total: Number.NaN }),
    ];
    const captured = payAllCandidates(heldOrdersOf(pending, null));
    expect(captured.map((o) => o.id).sort()).toEqual(["a", "b", "c", "d", "h"]);
    const summary = payAllSummary(captured);
    expect(summary.count).toBe(5);
    expect(summary.total).toBe(22.3);
    expect(summary.kinds).toEqual({
      "dine-in": { count: 2, total: 10.1 },
      takeaway: { count: 2, total: 5.2 },
      delivery: { count: 1, total: 7 },
      kiosk: { count: 1, total: 5 },
    });
  });
});
