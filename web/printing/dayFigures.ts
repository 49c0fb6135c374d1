// The day's figures as the data server defines them (one definition, server/reports/day_figures.h)
// and the one list every screen and ticket shows them in, each under its one name: the sales
// report, Calculate Net and the closure's print, the Z tickets and the owner analytics.
import { header, indented, maskedLine } from "./reportTicketOrder";

export interface DayFigures {
  grossSales: number;
  discounts: number;
  promotions: number;
  netSales: number;
  vat: number;
  totalSales: number;
  tips: number;
  refunds: number;
  /** By tender method, less its refunds: a split sale counts under each of its methods. */
  received: Record<string, number>;
  receivedTotal: number;
  cashTakings: number;
  cashIn: number;
  cashOut: number;
  openingCash: number;
  expectedCash: number;
  onAccountSales: number;
  customerPayments: number;
  outstandingCredit: number;
  orders: number;
  refundedOrders: number;
}

export type DaySection = "sales" | "payments" | "drawer" | "customers";

export interface DayFigureRow {
  /** `figures.<key>` in the dictionaries; a method row's key is `method_<method>`. */
  key: string;
  label: string;
  value: number;
  section: DaySection;
  /** Printed with a minus: it is taken off the line above. */
  minus?: boolean;
  /** A total of the lines above it. */
  total?: boolean;
}

const METHOD_LABELS: Record<string, string> = {
  cash: "Cash",
  card: "Card",
  ewallet: "E-wallet",
};

const n = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

/** The server's `day` object read loosely: a missing figure is 0. */
export function readDayFigures(raw: unknown): DayFigures | null {
  if (!raw || typeof raw !== "object") return null;
  const r = raw as Record<string, unknown>;
  const received: Record<string, number> = {};
  if (r.received && typeof r.received === "object")
    for (const [method, value] of Object.entries(r.received)) received[method] = n(value);
  return {
    grossSales: n(r.grossSales),
    discounts: n(r.discounts),
    promotions: n(r.promotions),
    netSales: n(r.netSales),
    vat: n(r.vat),
    totalSales: n(r.totalSales),
    tips: n(r.tips),
    refunds: n(r.refunds),
    received,
    receivedTotal: n(r.receivedTotal),
    cashTakings: n(r.cashTakings),
    cashIn: n(r.cashIn),
    cashOut: n(r.cashOut),
    openingCash: n(r.openingCash),
    expectedCash: n(r.expectedCash),
    onAccountSales: n(r.onAccountSales),
    customerPayments: n(r.customerPayments),
    outstandingCredit: n(r.outstandingCredit),
    orders: n(r.orders),
    refundedOrders: n(r.refundedOrders),
  };
}

/** The figures in the order they are read; methods that took nothing are left out. */
export function dayFigureRows(f: DayFigures): DayFigureRow[] {
  const row = (
    key: string,
    label: string,
    value: number,
    section: DaySection,
    extra: Partial<DayFigureRow> = {},
  ): DayFigureRow => ({ key, label, value, section, ...extra });
  const methods = Object.entries(f.received)
    .filter(([, value]) => Math.abs(value) >= 0.005)
    .map(([method, value]) =>
      row(`method_${method}`, METHOD_LABELS[method] ?? method, value, "payments"),
    );
  return [
    row("gross_sales", "Gross Sales", f.grossSales, "sales"),
    row("discounts", "Discounts", f.discounts, "sales", { minus: true }),
    row("promotions", "Promotions", f.promotions, "sales", { minus: true }),
    row("net_sales", "Net Sales", f.netSales, "sales", { total: true }),
    row("vat", "VAT", f.vat, "sales"),
    row("total_sales", "Total Sales", f.totalSales, "sales", { total: true }),
    row("tips", "Tips", f.tips, "sales"),
    row("refunds", "Refunds", f.refunds, "payments", { minus: true }),
    ...methods,
    row("received_total", "Payments Received", f.receivedTotal, "payments", { total: true }),
    row("opening_cash", "Opening Cash", f.openingCash, "drawer"),
    row("cash_takings", "Cash Takings", f.cashTakings, "drawer"),
    row("cash_in", "Cash In", f.cashIn, "drawer"),
    row("cash_out", "Cash Out", f.cashOut, "drawer", { minus: true }),
    row("expected_cash", "Expected Cash", f.expectedCash, "drawer", { total: true }),
    row("on_account_sales", "On-Account Sales", f.onAccountSales, "customers"),
    row("customer_payments", "Customer Payments", f.customerPayments, "customers"),
    row("outstanding_credit", "Outstanding Customer Credit", f.outstandingCredit, "customers"),
  ];
}

export const DAY_SECTIONS: { section: DaySection; key: string; label: string }[] = [
  { section: "sales", key: "section_sales", label: "Sales" },
  { section: "payments", key: "section_payments", label: "Payments" },
  { section: "drawer", key: "section_drawer", label: "Cash Drawer" },
  { section: "customers", key: "section_customers", label: "Customer Accounts" },
];

type Lookup = (key: string, fallback: string) => string;

/** A row's label in the reader's language. */
export const dayFigureLabel = (t: Lookup, row: Pick<DayFigureRow, "key" | "label">) =>
  t(`figures.${row.key}`, row.label);

const RIGHTS: Record<string, string> = {
  gross_sales: "gross_sales",
  discounts: "discounts",
  promotions: "discounts",
  net_sales: "net_sales",
  total_sales: "net_sales",
  vat: "taxes",
  refunds: "refunds",
  on_account_sales: "net_sales",
  customer_payments: "net_sales",
  outstanding_credit: "net_sales",
};

/** The Z report's section right (`reports.z_report.<this>`) that shows a figure. */
export const dayFigureRight = (row: Pick<DayFigureRow, "key">) =>
  RIGHTS[row.key] ?? "payment_methods";

/** The figures as a ticket's lines: each section under its band, a minus before what is off. */
export function dayFigureLines(
  f: DayFigures,
  t: Lookup,
  may: (row: DayFigureRow) => boolean = () => true,
) {
  const rows = dayFigureRows(f);
  return DAY_SECTIONS.flatMap(({ section, key, label }) => {
    const own = rows.filter((r) => r.section === section);
    return [
      header(`--- ${t(`figures.${key}`, label)} ---`),
      ...own.map((r) =>
        maskedLine(
          r.minus ? indented(dayFigureLabel(t, r)) : dayFigureLabel(t, r),
          r.minus && r.value ? -r.value : r.value,
          may(r),
        ),
      ),
    ];
  });
}
