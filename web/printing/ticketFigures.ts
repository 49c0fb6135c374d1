// Figures and rows the image tickets and PDF documents share beyond the ESC/POS layouts' texts.
import { num as toNumber } from "../shell/recordFields";
import type { PrintItem } from "./printedOrder";
import { formatAmount } from "../format/currency";

// An absent, blank or non-numeric value counts as 0, as everywhere a record is read.
export { toNumber };

/** Two decimals; "" for an absent value. */
export function fixed2(value: unknown): string {
  return value == null || value === "" ? "" : toNumber(value).toFixed(2);
}

/** The restaurant's currency as the settings hand it to a ticket. */
export interface TicketCurrency {
  currencySymbol?: string | null;
  currencyPosition?: string | null;
  currencySpace?: boolean | null;
}

/**
 * Money on paper, through the one money formatter: two decimals with the restaurant's symbol
 * where the owner put it (before or after, with or without a blank). Settings without a position
 * are the terminal's defaults: after, with a blank; without a symbol the amount stands alone. An
 * absent value counts as 0.
 */
export function moneyText(value: unknown, currency: TicketCurrency): string {
  const symbol = currency.currencySymbol ?? "";
  const position = currency.currencyPosition || "after";
  const space = currency.currencyPosition ? currency.currencySpace === true : true;
  return formatAmount(toNumber(value), 2, { symbol, position, space: space && symbol !== "" });
}

/** A section row of a report: a name starting with "---", or a line flagged special. */
export function isSectionRow(item: PrintItem): boolean {
  return (typeof item.name === "string" && item.name.startsWith("---")) || item.isSpecial === true;
}

export function sectionTitle(item: PrintItem): string {
  return String(item.name ?? "")
    .replace(/---/g, "")
    .trim();
}

export interface LoyaltyLine {
  key: "redeemed" | "earned" | "previous" | "balance" | "available";
  value: string;
}

interface LoyaltyFields {
  loyaltyEnabled?: boolean;
  loyaltyPointsEarned?: number | null;
  loyaltyPointsRedeemed?: number | null;
  loyaltyPreviousBalance?: number;
  loyaltyNewBalance?: number;
  loyaltyAvailableBalance?: number;
}

/** The loyalty lines a ticket prints, in order; none unless points moved on this order. */
export function loyaltyLines(order: LoyaltyFields): LoyaltyLine[] {
  const earned = toNumber(order.loyaltyPointsEarned);
  const redeemed = toNumber(order.loyaltyPointsRedeemed);
  if (!order.loyaltyEnabled || (earned <= 0 && redeemed <= 0)) return [];
  const lines: LoyaltyLine[] = [];
  if (redeemed > 0) lines.push({ key: "redeemed", value: `-${redeemed}` });
  if (earned > 0) lines.push({ key: "earned", value: `+${earned}` });
  if (order.loyaltyPreviousBalance != null)
    lines.push({ key: "previous", value: String(order.loyaltyPreviousBalance) });
  if (order.loyaltyNewBalance != null)
    lines.push({ key: "balance", value: String(order.loyaltyNewBalance) });
  if (
    order.loyaltyAvailableBalance != null &&
    order.loyaltyAvailableBalance !== order.loyaltyNewBalance
  )
    lines.push({ key: "available", value: String(order.loyaltyAvailableBalance) });
  return lines;
}

export const LOYALTY_LABELS: Record<LoyaltyLine["key"], string> = {
  redeemed: "Points Redeemed",
  earned: "Points Earned",
  previous: "Previous Balance",
  balance: "Points Balance",
  available: "Available",
};

export const AR_LOYALTY_LABELS: Record<LoyaltyLine["key"], string> = {
  redeemed: "النقاط المستبدلة",
  earned: "النقاط المكتسبة",
  previous: "الرصيد السابق",
  balance: "رصيد النقاط",
  available: "الرصيد المتاح",
};

export interface PaymentLine {
  method: string;
  amount: number;
}

interface PaymentFields {
  total?: number | null;
  tip?: number | null;
  amountPaid?: number | null;
  paymentMethod?: string | null;
  tenders?: ReadonlyArray<{ method?: string | null; amount?: number | null }> | null;
}

const cents = (value: number): number => Math.round(value * 100) / 100;

const givenTenders = (order: PaymentFields): PaymentLine[] =>
  (order.tenders ?? [])
    .filter((tender) => toNumber(tender?.amount) > 0)
    .map((tender) => ({ method: tender.method || "cash", amount: toNumber(tender.amount) }));

/** What was handed over: each tender of the payment, else the order's one method and amount. */
export function paymentLines(order: PaymentFields): PaymentLine[] {
  const tenders = givenTenders(order);
  if (tenders.length > 0) return tenders;
  if (!order.paymentMethod) return [];
  return [{ method: order.paymentMethod, amount: toNumber(order.amountPaid ?? order.total) }];
}

/** The change: what was handed over (the tenders, else the amount paid) beyond the total and the tip. */
export function changeDue(order: PaymentFields): number {
  const tenders = givenTenders(order);
  if (tenders.length > 0) {
    const handed = tenders.reduce((sum, tender) => sum + tender.amount, 0);
    return Math.max(0, cents(handed - toNumber(order.total) - toNumber(order.tip)));
  }
  if (order.amountPaid == null) return 0;
  return Math.max(
    0,
    cents(toNumber(order.amountPaid) - toNumber(order.total) - toNumber(order.tip)),
  );
}

export interface ReceiptTotalsInput extends PaymentFields {
  subtotal?: number | null;
  discount?: number | null;
  tax?: number | null;
  /** The cash handed over before change, and the change given back, as the server stored them. */
  cashTendered?: number | null;
  changeGiven?: number | null;
}

/** What a receipt adds up: the lines, discounts, VAT, tip, what the guest paid and how. */
export interface ReceiptTotals {
  subtotal: number;
  discount: number;
  tax: number;
  tip: number;
  /** The order's total, tip included: what the guest paid for this order. */
  total: number;
  payments: PaymentLine[];
  cashTendered: number;
  change: number;
}

export function receiptTotals(order: ReceiptTotalsInput): ReceiptTotals {
  const total = toNumber(order.total);
  const tip = toNumber(order.tip);
  const handed = paymentLines(order);
  const stored = toNumber(order.changeGiven);
  const change = stored > 0 ? stored : changeDue(order);
  const cashIn = handed.filter((p) => p.method === "cash").reduce((sum, p) => sum + p.amount, 0);
  const handedTotal = handed.reduce((sum, p) => sum + p.amount, 0);
  // The stored movements hold only what was due; the till's own tenders, printed at its checkout
  // beside the change the server stored, hold what was handed over: what they hold beyond the
  // total and the tip is the change, and it comes off their cash.
  let rest = Math.min(change, Math.max(0, cents(handedTotal - total - tip)));
  const tendered = toNumber(order.cashTendered);
  const cashTendered = tendered > 0 ? tendered : change > 0 ? cents(cashIn - rest + change) : 0;
  const payments = [...handed].reverse().map((p) => {
    if (rest <= 0 || p.method !== "cash") return p;
    const off = Math.min(rest, p.amount);
    rest = cents(rest - off);
    return { ...p, amount: cents(p.amount - off) };
  });
  return {
    subtotal: toNumber(order.subtotal ?? order.total),
    discount: toNumber(order.discount),
    tax: toNumber(order.tax),
    tip,
    total: cents(total + tip),
    payments: payments.reverse().filter((p) => p.amount > 0),
    cashTendered,
    change,
  };
}
