import type { StatementRow, StatementView } from "../../customers/statements/statementView";
import type { PrintableOrder } from "../../printing/printedOrder";

/** The receipt the printer tab sends to check a printer: two items, one in Arabic script. */
export function testReceiptOrder(now = new Date()): PrintableOrder {
  return {
    id: "TEST-123",
    orderNumber: "TEST-001",
    timestamp: now.toISOString(),
    items: [
      { name: "Test Item 1 (English)", quantity: 1, basePrice: 10, totalPrice: 10 },
      { name: "تجربة منتج (Arabic)", quantity: 2, basePrice: 20, totalPrice: 40 },
    ],
    subtotal: 50,
    tax: 0,
    discount: 0,
    total: 50,
    orderType: "takeaway",
    paymentMethod: "cash",
  } as PrintableOrder;
}

/** The Z report the reports tab sends to check its layout. */
export function testZReportOrder(now = new Date()): PrintableOrder {
  const line = (name: string, quantity: number, basePrice: number, totalPrice: number) => ({
    name,
    quantity,
    basePrice,
    totalPrice,
  });
  return {
    id: `Z-TEST-${now.getTime()}`,
    orderNumber: "Z-REPORT-TEST",
    orderType: "report",
    reportTitle: "Z-REPORT TEST PRINT",
    timestamp: now.toISOString(),
    financials: { grossSales: 1500.5, discounts: 50, refunds: 20, tax: 150, netSales: 1580.5 },
    stats: { totalOrders: 42, averageTicket: 35.72 },
    items: [
      line("Gross Sales", 1, 1500.5, 1500.5),
      line("Discounts", 1, 50, 50),
      line("Net Sales", 1, 1580.5, 1580.5),
      line("--- STATS ---", 1, 0, 0),
      line("Total Orders", 42, 35.72, 1500.5),
    ],
  } as PrintableOrder;
}

/** The one-line ticket a kitchen printer card prints to check its printer. */
export function testKitchenOrder(now = new Date()) {
  return {
    orderNumber: "TEST",
    items: [{ name: "TEST ITEM", quantity: 1, basePrice: 0, totalPrice: 0 }],
    timestamp: now.toISOString(),
  };
}

const daysAgo = (now: Date, days: number) => new Date(now.getTime() - days * 86_400_000);

/** The sample statement the reports tab prints to check the statement layout. */
export function testStatementView(now = new Date()): StatementView {
  const row = (
    id: string,
    description: string,
    type: StatementRow["type"],
    amount: number,
    balance: number,
    days: number,
    totalPaid = 0,
  ): StatementRow => ({
    id,
    description,
    type,
    amount,
    totalPaid,
    balance,
    date: daysAgo(now, days),
    status: "completed",
  });
  return {
    rows: [
      row("sample-1", "Order #1001", "order", 100, 150, 12),
      row("sample-2", "Payment: cash", "payment", 60, 90, 8),
      row("sample-3", "Order #1002", "merged", 80, 140, 3, 30),
    ],
    openingBalance: 50,
    period: { from: daysAgo(now, 20), to: now },
    totals: { charges: 180, payments: 90, balance: 140 },
  };
}
