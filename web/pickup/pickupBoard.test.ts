import { describe, expect, it } from "vitest";
import {
  receivedLines,
  findScanned,
  handoffAllOutcome,
  handoffAllWarning,
  noMatchText,
  readyOrders,
  unpaidQuestion,
  type PickupOrder,
} from "./pickupBoard";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const HOUR = 3_600_000;
const order = (fields: Partial<PickupOrder>): PickupOrder => ({
  id: "rec1234567890ab",
  orderNumber: "A1",
  status: "ready",
  timestamp: new Date(NOW - HOUR),
  queueNumber: "042",
  customerName: "Nadia",
  paymentStatus: "paid",
  isTermPayment: false,
  total: 20,
  tip: 0,
  amountPaid: 20,
  ...fields,
});

describe("the ready list", () => {
  const list = [
    order({ id: "a", orderNumber: "P-0012", queueNumber: "007", customerName: "Nadia" }),
    order({ id: "b", orderNumber: "P-0013", queueNumber: "123", customerName: "Omar" }),
    order({ id: "c", status: "in_preparation" }),
    order({ id: "d", timestamp: new Date(NOW - 12 * HOUR) }),
    order({ id: "e", timestamp: new Date(NaN) }),
  ];
  it.each([
    ["", ["a", "b", "e"]],
    ["12", ["a", "b"]],
    ["123", ["b"]],
    ["nAdI", ["a", "e"]],
    ["zzz", []],
  ])("search %j lists %j", (search, ids) => {
    expect(readyOrders(list, search, NOW).map((o) => o.id)).toEqual(ids);
  });
});

describe("scanning", () => {
  const old = order({
    id: "old",
    orderNumber: "P-9",
    queueNumber: "009",
    timestamp: new Date(NOW - 30 * HOUR),
  });
  const list = [order({ id: "idmatch00000001", orderNumber: "P-1", queueNumber: "123" }), old];
  it.each([
    ["123", "idmatch00000001"],
    ["P-1", "idmatch00000001"],
    ["idmatch00000001", "idmatch00000001"],
    ["P-9", "old"],
    ["12", undefined],
    ["p-1", undefined],
  ])("%j finds %j", (text, id) => {
    expect(findScanned(list, text)?.id).toBe(id);
  });
  it("names what it could not find", () => {
    expect(noMatchText("123")).toBe(`Could not find a 'Ready' order matching: "123"`);
  });
});

it.each([
  [
    { paymentStatus: "unpaid", total: 12.5, amountPaid: 0 },
    "Order #A1 is UNPAID. Remaining balance: 12.50 DA. Hand off anyway?",
  ],
  [
    { paymentStatus: "partial", total: 20, amountPaid: 25 },
    "Order #A1 is PARTIAL. Hand off anyway?",
  ],
  [
    { paymentStatus: "", isTermPayment: true, total: 8, amountPaid: 3 },
    "Order #A1 is CREDIT. Remaining balance: 5.00 DA. Hand off anyway?",
  ],
  [
    { paymentStatus: "partial", total: 20, tip: 2.5, amountPaid: 20 },
    "Order #A1 is PARTIAL. Remaining balance: 2.50 DA. Hand off anyway?",
  ],
  [
    { paymentStatus: "unpaid", total: 0.1, tip: 0.2, amountPaid: 0 },
    "Order #A1 is UNPAID. Remaining balance: 0.30 DA. Hand off anyway?",
  ],
])("the unpaid question for %o", (fields, text) => {
  expect(unpaidQuestion(order(fields), "DA")).toBe(text);
});

describe("handoff all", () => {
  it.each([
    [[order({})], "All 1 ready order will be marked Completed and cleared from the station."],
    [
      [
        order({}),
        order({ paymentStatus: "unpaid", total: 10, amountPaid: 2.5 }),
        order({ paymentStatus: "partial", total: 5, amountPaid: 5 }),
      ],
      "All 3 ready orders will be marked Completed and cleared from the station. 2 not fully paid (7.50 DA outstanding).",
    ],
    [
      [
        order({ paymentStatus: "partial", total: 10, tip: 1.5, amountPaid: 10 }),
        order({ paymentStatus: "unpaid", total: 4, tip: 1, amountPaid: 0 }),
      ],
      "All 2 ready orders will be marked Completed and cleared from the station. 2 not fully paid (6.50 DA outstanding).",
    ],
  ])("warns %#", (orders, text) => {
    expect(handoffAllWarning(orders, "DA")).toBe(text);
  });

  it.each([
    [
      1,
      0,
      {
        title: "Handed Off 1 Order",
        description: "All ready orders marked as completed.",
        destructive: false,
      },
    ],
    [
      2,
      1,
      { title: "Handed Off 2 Orders", description: "1 could not be completed.", destructive: true },
    ],
  ])("%i done, %i failed", (done, failed, outcome) => {
    expect(handoffAllOutcome(done, failed)).toEqual(outcome);
  });
});

describe("the lines the kitchen received", () => {
  it("shows the sent units only, and leaves out a line the kitchen never had", () => {
    const lines = [
      { cartId: "a", name: "Soup", quantity: 5, sentQuantity: 2, kitchenStatus: "pending" },
      { cartId: "b", name: "Juice", quantity: 1, sentQuantity: 0, kitchenStatus: "pending" },
      { cartId: "c", name: "Old", quantity: 3 },
    ];
    expect(receivedLines(lines).map((l) => [l.cartId, l.quantity])).toEqual([
      ["a", 2],
      ["c", 3],
    ]);
  });
});
