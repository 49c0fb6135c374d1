// The sample purchase invoice's figures: nothing here is stored.
export const SAMPLE_PRODUCTS = [
  { id: "101", name: "Chicken Breast (kg)", price: 1200 },
  { id: "102", name: "Olive Oil (5L)", price: 4500 },
  { id: "103", name: "Tomatoes (kg)", price: 150 },
  { id: "104", name: "Flour (25kg)", price: 2000 },
  { id: "105", name: "Mozzarella Cheese (kg)", price: 1800 },
] as const;
export const OLD_BALANCE = 10000;

export interface PurchaseLine {
  id: number;
  productId: string;
  name: string;
  quantity: number;
  price: number;
  total: number;
}

export function invoiceFigures(lines: readonly PurchaseLine[], payment: string) {
  const invoiceTotal = lines.reduce((s, l) => s + l.total, 0);
  const totalDebt = OLD_BALANCE + invoiceTotal;
  const paid = Number.parseFloat(payment);
  return {
    invoiceTotal,
    totalDebt,
    newBalance: totalDebt - (Number.isFinite(paid) ? paid : 0),
    units: lines.reduce((s, l) => s + l.quantity, 0),
  };
}

/** The margin of a selling price over the unit price, in whole percent; 0 without a price. */
export function margin(selling: number, price: number): number {
  return price ? Math.round(((selling - price) / price) * 100) : 0;
}
