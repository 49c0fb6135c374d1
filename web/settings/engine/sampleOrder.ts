import type { DocumentData } from "../../printing/documentLayout";

/** The fixed order every layout preview is drawn on. */
export function sampleOrder(now = new Date()): DocumentData {
  const line = (name: string, quantity: number, basePrice: number) => ({
    name,
    quantity,
    basePrice,
    totalPrice: quantity * basePrice,
    addons: [],
  });
  return {
    id: "9001",
    orderNumber: "ORD-9001",
    status: "completed",
    orderType: "dine-in",
    timestamp: now.toISOString(),
    cashierName: "Admin User",
    customerName: "Walk-in Guest",
    sourceType: "POS",
    items: [line("Burger", 2, 12.5), line("Fries", 1, 4), line("Soft Drink", 2, 2.5)],
    subtotal: 34,
    tax: 0,
    discount: 0,
    total: 34,
  } as DocumentData;
}
