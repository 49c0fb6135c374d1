import { describe, expect, it } from "vitest";
import { activeOrders, popularDishes, todaysOrders, totalPersons } from "./dashboardFigures";

const now = new Date(2026, 2, 5, 15, 0);
const today = (h: number) => new Date(2026, 2, 5, h);
const orders = [
  {
    id: "a",
    status: "sent_to_kitchen",
    timestamp: today(14),
    guests: 9,
    items: [{ name: "Soup", quantity: 0 }],
  },
  {
    id: "b",
    status: "preparing",
    timestamp: today(13),
    guests: 2,
    items: [{ name: "Tea", quantity: 2, image: "tea.png" }],
  },
  {
    id: "c",
    status: "cancelled",
    timestamp: today(12),
    items: [{ name: "Tea", quantity: 1 }, { quantity: 4 }],
  },
  { id: "b", status: "preparing", timestamp: today(13), guests: 2 },
  { id: "d", status: "in_preparation", timestamp: new Date(2026, 2, 4), guests: 5 },
  { id: "e", status: "served", timestamp: "not a date", guests: 1 },
];

describe("the dashboard's counts", () => {
  it("counts neither sent_to_kitchen nor in_preparation as active or seated", () => {
    expect(activeOrders(orders)).toBe(3);
    const reservations = [
      { status: "pending", date: "2026-03-05", partySize: 4 },
      { status: "assigned", date: "2026-03-05T00:00:00Z", partySize: 1 },
      { status: "completed", date: "2026-03-05", partySize: 10 },
      { status: "pending", date: "2026-03-06", partySize: 10 },
      { date: "2026-03-05" },
    ];
    expect(totalPersons(orders, reservations, now)).toBe(2 + 2 + 1 + 4 + 1);
  });

  it("ranks dishes of every order, cancelled too, quantity 0 counting 1", () => {
    expect(popularDishes(orders)).toEqual([
      { name: "Tea", count: 3, image: "tea.png" },
      { name: "Soup", count: 1, image: "/placeholder.svg" },
    ]);
  });

  it("lists today's orders once, oldest first, without cancelled or undated ones", () => {
    expect(todaysOrders(orders, now).map((o) => o.id)).toEqual(["b", "a"]);
  });
});
