// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../settings/useSettingsStore";
import type { PrintableOrder } from "./printedOrder";

// The order's stored tenders, as the data server would answer for its movements.
vi.mock("../cash/cashRegistersApi", async (original) => ({
  ...(await original<typeof import("../cash/cashRegistersApi")>()),
  cashRegistersApi: {
    getTransactionsByOrderId: async () => [
      { type: "encaissement", operationType: "sale", amount: 10.35, paymentMethod: "card" },
      { type: "encaissement", operationType: "sale", amount: 10, paymentMethod: "cash" },
    ],
  },
}));

import { ReceiptView } from "./ReceiptView";

afterEach(cleanup);
beforeEach(() =>
  useSettingsStore.setState({
    restaurantInfo: { name: "Cafe Nord" },
    currencySymbol: "DA",
    currencyPosition: "after",
    currencySpace: true,
  } as never),
);

const order = (over: Partial<PrintableOrder> = {}) =>
  ({
    id: "abc123",
    orderNumber: "261215#0007",
    orderType: "dine-in",
    items: [{ name: "Margherita", quantity: 2, basePrice: 9.25, totalPrice: 18.5 }],
    subtotal: 18.5,
    tax: 1.85,
    total: 20.35,
    paymentMethod: "split",
    paymentStatus: "paid",
    customerName: "",
    timestamp: "2026-12-15T12:00:00Z",
    ...over,
  }) as PrintableOrder;

describe("the receipt drawn in the window", () => {
  it("shows the ticket the printer gets: its lines, each stored tender and the total", async () => {
    render(<ReceiptView order={order()} />);
    const view = await screen.findByTestId("receipt-view");
    const text = view.textContent ?? "";
    expect(text).toContain("Cafe Nord");
    expect(text).toContain("Margherita");
    expect(text).toMatch(/20\.35/);
    // The tenders come from the order's movements, as on a receipt printed from the order desk.
    expect(text).toMatch(/10\.35/);
    expect(text).toMatch(/10\.00/);
  });

  it("is drawn right to left for an Arabic order", async () => {
    render(
      <ReceiptView
        order={order({ items: [{ name: "شاي", quantity: 1, basePrice: 2, totalPrice: 2 }] })}
      />,
    );
    const view = await screen.findByTestId("receipt-view");
    expect(view.textContent).toContain("شاي");
    expect(view.querySelector("[dir='rtl']")).not.toBeNull();
  });
});
