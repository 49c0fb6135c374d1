import { describe, expect, it } from "vitest";
import type { StatementRow } from "../customers/statements/statementView";
import { statementHasArabic, statementTicketOrder } from "./statementPrint";

const row = (type: StatementRow["type"], description: string, amount: number): StatementRow => ({
  id: `${type}-${amount}`,
  date: new Date(2026, 2, 5),
  type,
  description,
  amount,
  totalPaid: 0,
  status: "completed",
});
const customer = { id: "c1", name: "Nadia" };

describe("a statement printed without ESC/POS", () => {
  it.each([
    ["all Latin", customer, [row("order", "Order #12", 30)], {}, false],
    ["an Arabic customer name", { id: "c1", name: "نادية" }, [], {}, true],
    ["an Arabic description", customer, [row("payment", "دفعة", 10)], {}, true],
    ["an Arabic footer", customer, [], { invoiceSettings: { footerMessage: "شكرا" } }, true],
    ["an Arabic restaurant name", customer, [], { name: "مطعم" }, true],
  ])("with %s takes the picture route: %s", (_case, who, rows, restaurant, picture) => {
    expect(statementHasArabic(who, rows, restaurant)).toBe(picture);
  });

  it("draws charges as positive lines and payments as negative ones", () => {
    const order = statementTicketOrder(
      customer,
      [row("order", "Order #12", 30), row("merged", "Order #13", 20), row("payment", "Cash", 15)],
      { totalOrders: 50, totalPaid: 15, balance: 35 },
      new Date(2026, 2, 5, 12),
    );
    expect(order).toMatchObject({
      orderNumber: "FIN-STMT",
      orderType: "Customer Financials",
      subtotal: 50,
      discount: 15,
      total: 35,
    });
    expect(order.items.map((i) => [i.name, i.totalPrice, i.note])).toEqual([
      ["Order #12", 30, ""],
      ["Order #13", 20, ""],
      ["Cash", -15, "Payment"],
    ]);
  });
});
