// The sales report as a CSV file: the counted orders, the expenses and the summary figures.
// Every cell is quoted (a category "Tea, hot" would shift the columns) by the one CSV writer.
import { format } from "date-fns";
import { csvRow } from "../format/csv";
import type { Profitability } from "./reportPrintouts";
import type { SalesFigures } from "./reportsApi";

const money = (n: number) => (Number.isFinite(n) ? n : 0).toFixed(2);

function stamp(value: string): string {
  const d = new Date(value.replace(" ", "T"));
  return Number.isNaN(d.getTime()) ? "--" : format(d, "yyyy-MM-dd HH:mm");
}

export function salesCsvName(from: Date | undefined): string {
  return `dashboard_report_${from ? format(from, "yyyy-MM-dd") : "all_dates"}.csv`;
}

export interface SalesCsvInput {
  figures: SalesFigures;
  profit: Profitability;
  registerName: string;
  userName: string;
  suppliersLoaded: boolean;
}

export function buildSalesCsv({
  figures: f,
  profit: p,
  registerName,
  userName,
  suppliersLoaded,
}: SalesCsvInput): string {
  const rows: unknown[][] = [["Date", "Type", "Ref", "Category", "Amount", "Status"]];
  for (const o of f.lines?.orders ?? [])
    rows.push([stamp(o.timestamp), "Sale", o.orderNumber, "Sales", money(o.total), o.status]);
  for (const e of f.lines?.expenses ?? [])
    rows.push([stamp(e.date), "Expense", "-", e.category, `-${money(e.amount)}`, "Completed"]);
  const empty = () => rows.push(["", "", "", "", "", ""]);
  const line = (label: string, value: string | number) => rows.push(["", "", "", label, value, ""]);
  empty();
  line("Revenue (Net Sales after Refunds)", money(p.revenue));
  line("COGS", money(p.cogs));
  line("Gross Profit", money(p.grossProfit));
  line("Operating Expenses", money(p.operatingExpenses));
  line("Waste", money(p.waste));
  line("Net Profit", money(p.netProfit));
  line("Profit Margin", `${p.profitMargin.toFixed(1)}%`);
  empty();
  if (registerName) line("Cash Register", registerName);
  if (userName) line("User", userName);
  line("Opening Amount", money(f.parsedOpening));
  line("Gross Sales", money(f.totalSales));
  line("Refunds", `-${money(f.refunds)}`);
  line("Total Sales (Net/Collected)", money(f.netSales));
  line("Collected Sales", money(f.collectedSales));
  line("Pending Sales", money(f.pendingAmount));
  line("Paid Orders", f.paidOrders);
  line("Partially Paid Orders", f.partialOrders);
  line("  Partial Remaining", money(f.partialRemaining));
  line("Pending Orders", f.pendingOrders);
  line("Outstanding Customer Credit", money(f.outstandingCredit));
  line("Total Encaissement", money(f.totalEncaissement));
  line("Total Decaissement", `-${money(f.totalDecaissement)}`);
  line("  Supplier Payments", money(f.cashOut.supplierPayments));
  line("  Operating Expenses", money(f.totalExpenses));
  line("  Other Cash Out", money(f.cashOut.other));
  line("Expected Cash", money(f.expectedCash));
  line("Total Expenses", `-${money(f.totalExpenses)}`);
  line("NET CASH", money(f.netTotal));
  if (suppliersLoaded) {
    line("Total Purchases", money(f.purchases.purchases));
    line("Paid to Suppliers", money(f.purchases.paid));
    line("Outstanding Purchases", money(f.purchases.purchases - f.purchases.paid));
  }
  return rows.map(csvRow).join("\n");
}
