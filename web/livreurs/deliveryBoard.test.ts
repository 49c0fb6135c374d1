import { describe, expect, it } from "vitest";
import type { Order } from "../pos/orders/orderTypes";
import {
  amountDue,
  boardFigures,
  boardList,
  phoneWarning,
  primaryAction,
  shownOrders,
  sourceChips,
  START_FILTERS,
} from "./deliveryBoard";
import { shownLivreurs } from "./useLivreurStore";

const order = (fields: Partial<Order>): Order =>
  ({
    id: "o",
    orderType: "delivery",
    paymentStatus: "unpaid",
    status: "pending",
    total: 10,
    tip: 0,
    amountPaid: 0,
    livreurId: "",
    sourceType: "POS",
    ...fields,
  }) as Order;

describe("delivery board", () => {
  it("lists unpaid and partly paid deliveries, cancelled ones too, never paid or refunded ones", () => {
    const orders = [
      order({ id: "unpaid" }),
      order({ id: "partial", paymentStatus: "partial" }),
      order({ id: "cancelled", status: "cancelled" }),
      order({ id: "paid", paymentStatus: "paid" }),
      order({ id: "refunded", paymentStatus: "refunded" }),
      order({ id: "takeaway", orderType: "takeaway" }),
    ];
    expect(boardList(orders).map((o) => o.id)).toEqual(["unpaid", "partial", "cancelled"]);
  });

  it("figures leave cancelled orders out; filters narrow by driver, status and source", () => {
    const list = [
      order({ id: "a", livreurId: "ali", total: 25 }),
      order({ id: "b", total: 15, sourceType: "ONLINE" }),
      order({ id: "c", livreurId: "ali", status: "cancelled", total: 99 }),
    ];
    const mine = shownOrders(list, { ...START_FILTERS, driver: "ali" });
    expect(mine.map((o) => o.id)).toEqual(["a"]);
    expect(boardFigures(list, mine)).toEqual({
      shownTotal: 25,
      shownCount: 1,
      allTotal: 40,
      assigned: 1,
      unassigned: 1,
    });
    expect(shownOrders(list, { ...START_FILTERS, status: "cancelled" }).map((o) => o.id)).toEqual([
      "c",
    ]);
    expect(shownOrders(list, { ...START_FILTERS, driver: "unassigned" }).map((o) => o.id)).toEqual([
      "b",
    ]);
    expect(sourceChips(list, "all")).toEqual([
      { source: "POS", count: 1 },
      { source: "ONLINE", count: 1 },
    ]);
  });

  it.each([
    [{}, "assign"],
    [{ livreurId: "ali", status: "ready" }, "out_for_delivery"],
    [{ livreurId: "ali", status: "out_for_delivery" }, "complete"],
    [{ livreurId: "ali", status: "pending" }, "complete"],
    [{ livreurId: "ali", status: "completed" }, null],
    [{ status: "cancelled" }, null],
  ])("primary action of %j is %s", (fields, action) => {
    expect(primaryAction(order(fields))).toBe(action);
  });

  it("a partly paid order is collected for its rest with the tip", () => {
    expect(amountDue(order({ total: 25, tip: 5, amountPaid: 10 }))).toBe(20);
  });

  it.each([
    ["213555123456", false],
    ["", false],
    ["+213555123456", true],
    ["0555123456", true],
    ["1234567", true],
    ["1234567890123456", true],
    ["21355512345a", true],
  ])("phone %s warns: %s", (phone, warns) => {
    expect(phoneWarning(phone)).toBe(warns);
  });

  it("drivers sort by name in locale order, active only when asked", () => {
    const drivers = [
      { id: "1", name: "Zed", phone: "", vehicle: "", status: "active" },
      { id: "2", name: "ali", phone: "", vehicle: "", status: "off" },
      { id: "3", name: "", phone: "", vehicle: "", status: "active" },
    ];
    expect(shownLivreurs(drivers, false).map((d) => d.id)).toEqual(["3", "2", "1"]);
    expect(shownLivreurs(drivers, true).map((d) => d.id)).toEqual(["3", "1"]);
  });
});
