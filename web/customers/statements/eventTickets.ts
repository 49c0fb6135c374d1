// Single-event tickets (payment receipt, loyalty adjustment, expense voucher, purchase receipt):
// one layout, four sets of lines, each with its fallback when no receipt printer is set.
import { format } from "date-fns";
import { useUserStore } from "../../shell/access/userStore";
import { Doc } from "../../printing/escposDoc";
import {
  deviceEscposSettings,
  lineCharsForWidth,
  resolveReceiptEscposTarget,
  type EscposTarget,
} from "../../printing/escposTransport";
import { generateDocumentPDFBlob } from "../../printing/pdfDocuments";
import { printBlob } from "../../printing/printBlob";
import type { PrintableOrder } from "../../printing/printedOrder";
import { hasArabic } from "../../printing/raster";
import { fixed2 } from "../../printing/ticketFigures";
import { AR_RECEIPT_COLS, bar, centered, fourCol, headerBlock } from "../../printing/ticketHelpers";
import { reported, rule, send, ticketContextFor, twoCol, type PrintContext } from "./ticketKit";

export interface TicketLineItem {
  name: string;
  qty: number;
  unitCost: number;
  total: number;
}

export interface TicketTotal {
  label: string;
  value: string;
  bold?: boolean;
}

/** What the single-event layout prints. */
export interface TicketView {
  title: string;
  subtitle?: string;
  banner?: string;
  meta: [label: string, value: string][];
  lineItems?: TicketLineItem[];
  itemHeader?: [string, string, string, string];
  totals: TicketTotal[];
  footerNote?: string;
}

const DEFAULT_ITEM_HEADER: [string, string, string, string] = ["ITEM", "QTY", "PU", "TOTAL"];

export async function buildTicketBytes(
  view: TicketView,
  target: EscposTarget,
): Promise<Uint8Array> {
  const ctx = ticketContextFor(target, lineCharsForWidth(target.widthPx), { showLogo: true });
  const doc = new Doc({ codepage: "cp858" });
  doc.init();
  await headerBlock(doc, ctx);
  rule(doc, ctx);
  await centered(doc, ctx, view.title, { bold: true, big: true, fontPx: 30 });
  if (view.subtitle) await centered(doc, ctx, view.subtitle, { bold: true });
  if (view.banner) {
    doc.ln();
    await bar(doc, ctx, ` ${view.banner} `);
    doc.ln();
  }
  if (view.meta.length) {
    rule(doc, ctx);
    for (const [label, value] of view.meta) await twoCol(doc, ctx, label, value);
  }
  if (view.lineItems?.length) {
    rule(doc, ctx);
    const header = view.itemHeader ?? DEFAULT_ITEM_HEADER;
    const arabic = header.some(hasArabic) || view.lineItems.some((i) => hasArabic(i.name));
    if (arabic) doc.push(await AR_RECEIPT_COLS.header(ctx.widthPx));
    else
      fourCol(doc, ctx, header[0], header[1], header[2], header[3], { prices: true, bold: true });
    for (const item of view.lineItems) {
      const [qty, unit, total] = [fixed2(item.qty), fixed2(item.unitCost), fixed2(item.total)];
      if (arabic) doc.push(await AR_RECEIPT_COLS.row(ctx.widthPx, item.name, qty, unit, total));
      else fourCol(doc, ctx, item.name, qty, unit, total, { prices: true });
    }
  }
  rule(doc, ctx);
  for (const total of view.totals) await twoCol(doc, ctx, total.label, total.value, total.bold);
  doc.ln();
  rule(doc, ctx);
  await centered(doc, ctx, new Date().toLocaleString(), { fontPx: 20 });
  if (view.footerNote) await centered(doc, ctx, view.footerNote, { fontPx: 20 });
  doc.feed(3).cut();
  return doc.build();
}

const receiptTarget = () => resolveReceiptEscposTarget(deviceEscposSettings());
const signedInName = () => useUserStore.getState().currentUser?.name ?? "";
const mediumDate = (value: Date | string | null | undefined, withTime: boolean) => {
  const date = value instanceof Date ? value : value ? new Date(value) : null;
  if (!date || Number.isNaN(date.getTime())) return "—";
  return format(date, withTime ? "PPp" : "PP");
};
const optional = (label: string, value: string | null | undefined): [string, string][] =>
  value ? [[label, value]] : [];
const shortOrder = (id: string | null | undefined) => (id ? `#…${id.slice(-5)}` : "");

async function printView(view: TicketView, ctx: PrintContext, fallback?: () => Promise<void>) {
  const target = receiptTarget();
  if (!target) {
    if (fallback) return fallback();
    ctx.toast({
      title: ctx.t("printing.no_printer", "No receipt printer configured"),
      variant: "destructive",
    });
    return;
  }
  await send(await buildTicketBytes(view, target), target);
}

export interface TicketPayment {
  method?: string;
  orderId?: string;
  createdAt?: Date | string;
  notes?: string;
  amount: number;
}

export function paymentTicketView(
  payment: TicketPayment,
  ctx: PrintContext & { customerName: string; registerName?: string },
): TicketView {
  const { t } = ctx;
  const method = payment.method ? t(`common.${payment.method}`, payment.method) : "—";
  return {
    title: t("printing.payment_receipt", "PAYMENT RECEIPT"),
    subtitle: ctx.customerName,
    meta: [
      [t("financial.filters.method", "Method"), method],
      ...optional(t("financial.activity.register", "Register"), ctx.registerName),
      ...optional(t("financial.activity.linked_order", "Order"), shortOrder(payment.orderId)),
      [
        t("financial.summary.last_transaction", "Last Transaction"),
        mediumDate(payment.createdAt, true),
      ],
      [t("common.user", "User"), signedInName() || t("common.unknown", "Unknown")],
      ...optional(t("financial.activity.notes", "Notes"), payment.notes),
    ],
    totals: [{ label: t("printing.amount", "Amount"), value: ctx.fmt(payment.amount), bold: true }],
  };
}

export function printPaymentTicket(
  payment: TicketPayment,
  ctx: PrintContext & { customerName: string; registerName?: string },
): Promise<void> {
  return reported(ctx, () => printView(paymentTicketView(payment, ctx), ctx));
}

export interface TicketLoyaltyTransaction {
  reason?: string;
  userName?: string;
  sourceType?: string;
  created?: Date | string;
  points: number;
  balanceAfter: number;
}

export function printLoyaltyTicket(
  tx: TicketLoyaltyTransaction,
  ctx: PrintContext & { customerName: string; typeLabel: string },
): Promise<void> {
  const { t } = ctx;
  const view: TicketView = {
    title: t("printing.loyalty_adjustment", "LOYALTY ADJUSTMENT"),
    subtitle: ctx.customerName,
    meta: [
      ...optional(t("financial.filters.type", "Type"), ctx.typeLabel),
      ...optional(t("financial.activity.reason", "Reason"), tx.reason),
      [t("common.user", "User"), tx.userName || signedInName() || t("common.unknown", "Unknown")],
      ...optional(t("financial.filters.method", "Method"), tx.sourceType),
      [t("financial.summary.last_transaction", "Last Transaction"), mediumDate(tx.created, true)],
    ],
    totals: [
      {
        label: t("printing.points", "Points"),
        value: tx.points >= 0 ? `+${tx.points}` : String(tx.points),
        bold: true,
      },
      {
        label: t("financial.activity.balance_after", "Balance after"),
        value: String(tx.balanceAfter),
      },
    ],
  };
  return reported(ctx, () => printView(view, ctx));
}

export interface TicketExpense {
  id: string;
  description?: string;
  amount: number;
  date?: Date | string | null;
  category?: string;
  recipient?: string;
  paymentMethod?: string;
  status?: string;
  note?: string;
  createdBy?: string;
}

export interface ExpenseTicketContext extends PrintContext {
  categoryName?: string;
  registerName?: string;
  employeeName?: string;
}

export function printExpenseTicket(
  expense: TicketExpense,
  ctx: ExpenseTicketContext,
): Promise<void> {
  const { t } = ctx;
  const category = ctx.categoryName || expense.category || "";
  const employee = ctx.employeeName || expense.createdBy || "";
  const method = expense.paymentMethod
    ? t(`common.${expense.paymentMethod}`, expense.paymentMethod)
    : "";
  const view: TicketView = {
    title: t("expenses.voucher.title", "EXPENSE VOUCHER"),
    subtitle: expense.description,
    banner:
      expense.status === "pending"
        ? t("expenses.voucher.pending", "PENDING").toUpperCase()
        : undefined,
    meta: [
      ...optional(t("expenses.drawer.category", "Category"), category),
      ...optional(t("expenses.drawer.recipient", "Paid to"), expense.recipient),
      ...optional(t("financial.activity.register", "Register"), ctx.registerName),
      ...optional(t("financial.filters.method", "Method"), method),
      [
        t("financial.summary.last_transaction", "Last Transaction"),
        mediumDate(expense.date, false),
      ],
      [t("common.user", "User"), employee || t("common.unknown", "Unknown")],
      ...optional(t("financial.activity.notes", "Notes"), expense.note),
    ],
    totals: [{ label: t("printing.amount", "Amount"), value: ctx.fmt(expense.amount), bold: true }],
  };
  const fallback = async () => {
    const time = expense.date ? new Date(expense.date) : new Date();
    const order: PrintableOrder = {
      id: expense.id,
      orderNumber: expense.id.slice(-6),
      orderType: "takeaway",
      status: "completed",
      timestamp: time,
      subtotal: expense.amount,
      total: expense.amount,
      discount: 0,
      customerName: expense.recipient || category || "",
      createdBy: employee,
      note: expense.note ?? "",
      items: [
        {
          id: expense.id,
          name: expense.description || category || t("expenses.prefix", "Expense"),
          quantity: 1,
          price: expense.amount,
          basePrice: expense.amount,
          totalPrice: expense.amount,
        },
      ],
    };
    await printBlob(await generateDocumentPDFBlob(order, "invoice", {}, employee));
  };
  return reported(ctx, () => printView(view, ctx, fallback));
}

export interface TicketStockReceipt {
  id: string;
  reference?: string;
  supplierRef?: string;
  date?: Date | string | null;
  created?: Date | string | null;
  paymentMethod?: string;
  dueDate?: Date | string | null;
  userId?: string;
  status?: string;
  totalValue: number;
  items: { ingredientId: string; qty: number; unitCost: number }[];
}

export interface PurchaseTicketContext extends PrintContext {
  supplierName: string;
  ingredientName: (ingredientId: string) => string;
  paid: number;
}

/** The part of a purchase still owed; nothing when fully paid, to the billionth. */
export function purchaseBalance(total: number, paid: number): number | null {
  const owed = total - paid;
  return owed > 0.000000001 ? Math.max(0, owed) : null;
}

export function purchaseTicketView(
  receipt: TicketStockReceipt,
  ctx: PurchaseTicketContext,
): TicketView {
  const { t } = ctx;
  const users = useUserStore.getState().users;
  const user =
    users.find((u) => u.id === receipt.userId)?.name ||
    signedInName() ||
    t("common.unknown", "Unknown");
  const balance = purchaseBalance(receipt.totalValue, ctx.paid);
  return {
    title: t("printing.purchase_receipt", "PURCHASE RECEIPT"),
    subtitle: ctx.supplierName,
    banner:
      receipt.status === "cancelled"
        ? t("inventory.recv.status.cancelled", "Cancelled").toUpperCase()
        : undefined,
    meta: [
      ...optional(t("inventory.supdetail.reference", "Reference"), receipt.reference),
      ...optional(t("printing.supplier_ref", "Supplier Ref"), receipt.supplierRef),
      [t("inventory.supdetail.date", "Date"), mediumDate(receipt.date || receipt.created, false)],
      ...optional(t("inventory.supdetail.method", "Method"), receipt.paymentMethod),
      ...optional(
        t("inventory.recv.due_date", "Due Date"),
        receipt.dueDate ? mediumDate(receipt.dueDate, false) : "",
      ),
      [t("common.user", "User"), user],
    ],
    itemHeader: [
      t("printing.col_item", "Item"),
      t("printing.col_qty", "Qty"),
      t("printing.col_unit", "PU"),
      t("printing.col_total", "Total"),
    ],
    lineItems: receipt.items.map((item) => ({
      name: ctx.ingredientName(item.ingredientId),
      qty: item.qty,
      unitCost: item.unitCost,
      total: item.qty * item.unitCost,
    })),
    totals: [
      {
        label: t("inventory.recv.grand_total", "Total Value"),
        value: ctx.fmt(receipt.totalValue),
        bold: true,
      },
      ...(ctx.paid > 0 ? [{ label: t("printing.paid", "Paid"), value: ctx.fmt(ctx.paid) }] : []),
      ...(balance !== null
        ? [{ label: t("printing.balance", "Balance"), value: ctx.fmt(balance) }]
        : []),
    ],
  };
}

export function printPurchaseTicket(
  receipt: TicketStockReceipt,
  ctx: PurchaseTicketContext,
): Promise<void> {
  const fallback = async () => {
    const time = receipt.date || receipt.created || new Date();
    const order: PrintableOrder = {
      id: receipt.id,
      orderNumber: receipt.reference || receipt.id.slice(-6),
      orderType: "takeaway",
      status: "completed",
      timestamp: new Date(time),
      subtotal: receipt.totalValue,
      total: receipt.totalValue,
      discount: 0,
      customerName: ctx.supplierName,
      items: receipt.items.map((item) => ({
        id: item.ingredientId,
        name: ctx.ingredientName(item.ingredientId),
        quantity: item.qty,
        price: item.unitCost,
        basePrice: item.unitCost,
        totalPrice: item.qty * item.unitCost,
      })),
    };
    await printBlob(await generateDocumentPDFBlob(order, "invoice"));
  };
  return reported(ctx, () => printView(purchaseTicketView(receipt, ctx), ctx, fallback));
}
