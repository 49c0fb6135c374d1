import { describe, expect, it } from "vitest";
import type { Order } from "../pos/orders/orderTypes";
import {
  orderMatches,
  pageCount,
  statusBadge,
  todayPeriod,
  waiterFigures,
  waiterMatches,
  waiterOrders,
} from "./waiterOrders";
import type { Waiter } from "./waitersApi";

const order = (fields: Partial<Order>): Order =>
  ({
    id: "o",
    orderNumber: "0001",
    customerName: "",
    tableName: "",
    total: 0,
    tip: 0,
    expected_duration: 0,
    status: "completed",
    waiterId: "w1",
    timestamp: new Date(2026, 2, 5, 12),
    ...fields,
  }) as Order;

const waiter = (name: string, code = ""): Waiter => ({
  id: name,
  name,
  code,
  phone: "",
  email: "",
  isActive: true,
});

describe("waiter pages", () => {
  it("search finds a kiosk order number typed in lower case, the customer, the walk-in label and the table", () => {
    const kiosk = order({ orderNumber: "K0001", tableName: "Terrace 4" });
    expect(orderMatches(kiosk, "k0001", "Walk-in")).toBe(true);
    expect(orderMatches(kiosk, "walk", "Walk-in")).toBe(true);
    expect(orderMatches(kiosk, "terrace", "Walk-in")).toBe(true);
    expect(orderMatches(order({ customerName: "Lina" }), "walk", "Walk-in")).toBe(false);
  });

  it("figures count only pending, preparing and ready as active; in_preparation reads completed", () => {
    const orders = ["pending", "preparing", "ready", "in_preparation", "completed"].map((status) =>
      order({ status, total: 10, tip: 1, expected_duration: 15 }),
    );
    expect(waiterFigures(orders)).toEqual({
      orders: 5,
      sales: 50,
      tips: 5,
      minutes: 75,
      averageTicket: 10,
      active: 3,
    });
    expect(waiterFigures([]).averageTicket).toBe(0);
    expect(statusBadge("in_preparation")).toBe("completed");
    expect(statusBadge("pending")).toBe("pending");
  });

  it("the period keeps whole days of this waiter's orders, newest first; no period keeps all", () => {
    const orders = [
      order({ id: "early", timestamp: new Date(2026, 2, 5, 0, 0) }),
      order({ id: "late", timestamp: new Date(2026, 2, 5, 23, 59) }),
      order({ id: "next", timestamp: new Date(2026, 2, 6, 0, 1) }),
      order({ id: "other", waiterId: "w2" }),
    ];
    const day = todayPeriod(new Date(2026, 2, 5, 15));
    expect(waiterOrders(orders, "w1", day).map((o) => o.id)).toEqual(["late", "early"]);
    expect(waiterOrders(orders, "w1", {}).map((o) => o.id)).toEqual(["next", "late", "early"]);
  });

  it("a waiter matches by name ignoring case, by code exactly", () => {
    expect(waiterMatches(waiter("Sami Haddad"), "sami")).toBe(true);
    expect(waiterMatches(waiter("Sami", "W07"), "W07")).toBe(true);
    expect(waiterMatches(waiter("Sami", "W07"), "w07")).toBe(false);
    expect(pageCount(0)).toBe(1);
    expect(pageCount(21)).toBe(3);
  });
});
