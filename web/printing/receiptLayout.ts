// The customer receipt as ESC/POS bytes: a Latin layout that draws only Arabic pieces, and a
// right-to-left Arabic layout drawn nearly all as raster lines.
import { getDisplayOrderNumber } from "../pos/orders/orderNumbers";
import { Doc } from "./escposDoc";
import { walkItems } from "./categoryGroups";
import type { PrintedOrder, PrintItem } from "./printedOrder";
import { hasArabic, rasterLine, rasterTwoCol } from "./raster";
import {
  AR_RECEIPT_COLS,
  centered,
  dashedSep,
  duplicateBanner,
  finish,
  fourCol,
  headerBlock,
  kv,
  money,
  num,
  orderTypeBanner,
  pagerBlock,
  qrBlock,
  solidSep,
  wrapText,
  type TicketContext,
} from "./ticketHelpers";
import { AR_LOYALTY_LABELS, LOYALTY_LABELS, loyaltyLines, receiptTotals } from "./ticketFigures";
import {
  asText,
  addonLineTotal,
  addonPrice,
  addonsOf,
  arabicOrderType,
  arabicPaymentMethod,
  chunkText,
  customerAddress,
  fixedDateTime,
  itemLabel,
  latinOrderType,
  localDateTime,
  ownLineTotal,
  quantityText,
  selectionName,
  tableNameOf,
  userTexts,
  variantName,
} from "./ticketText";

const invoiceOf = (ctx: TicketContext) => ctx.invoiceSettings ?? {};

const positive = (value: unknown): boolean => Number(value) > 0;

export async function rasterText(
  doc: Doc,
  ctx: TicketContext,
  value: string,
  options: { align: "left" | "center" | "right"; bold?: boolean; fontPx: number },
): Promise<void> {
  await doc.drawn(rasterLine(value, ctx.widthPx, options));
}

export function boldLine(doc: Doc, value: string): void {
  doc.bold(true).ln(value).bold(false);
}

/** A bold line of names people typed: the code page has no Arabic, so such a line is drawn. */
export async function boldNameLine(doc: Doc, ctx: TicketContext, value: string): Promise<void> {
  if (hasArabic(value))
    await rasterText(doc, ctx, value, { align: "left", bold: true, fontPx: 24 });
  else boldLine(doc, value);
}

/** "User: …  Table: …  Guests: …" on one line when it fits, else one line each. */
async function userLines(doc: Doc, ctx: TicketContext, order: PrintedOrder): Promise<void> {
  const texts = userTexts(order);
  if (texts.length === 1) return boldNameLine(doc, ctx, texts[0]);
  const rest = texts.slice(1).join("  ");
  if (texts.join("  ").length <= ctx.lineChars) {
    await kv(doc, ctx, texts[0], rest, { bold: true });
    return;
  }
  for (const line of texts) await boldNameLine(doc, ctx, line);
}

async function latinCustomerBlock(doc: Doc, ctx: TicketContext, order: PrintedOrder) {
  const customer = order.customer;
  const name = asText(order.customerName) || asText(customer?.name);
  const phone = asText(customer?.phone);
  const address = customerAddress(customer?.address);
  if (ctx.config.showCustomerInfo !== true || !(name || phone || address)) return;
  if (name) {
    const line = `Customer: ${name}`;
    if (hasArabic(name))
      await rasterText(doc, ctx, line, { align: "left", bold: true, fontPx: 24 });
    else boldLine(doc, line);
  }
  if (phone) boldLine(doc, `Tel: ${phone}`);
  if (customer?.companyName || customer?.taxNumber) {
    await kv(
      doc,
      ctx,
      `Company: ${customer.companyName ?? ""}`,
      `Tax ID: ${customer.taxNumber ?? ""}`,
    );
  }
  if (address) {
    if (hasArabic(address)) await rasterText(doc, ctx, address, { align: "left", fontPx: 22 });
    else doc.ln(address);
  }
}

async function latinReceiptItem(doc: Doc, ctx: TicketContext, item: PrintItem): Promise<void> {
  const label = itemLabel(item);
  const quantity = quantityText(item);
  const bold = item.isSpecial === true;
  if (hasArabic(label)) {
    const figures = `${quantity}  ${num(item.basePrice)}  ${num(ownLineTotal(item))}`;
    doc.push(await rasterTwoCol(figures, label, ctx.widthPx, { bold, fontPx: 24 }));
  } else {
    fourCol(doc, ctx, label, quantity, num(item.basePrice), num(ownLineTotal(item)), {
      prices: true,
      bold,
    });
  }

  const variant = variantName(item);
  if (variant) {
    const line = `- Size: ${variant}`;
    if (hasArabic(line)) await rasterText(doc, ctx, line, { align: "left", fontPx: 22 });
    else fourCol(doc, ctx, line, "", "", "", { prices: true, indent: 1 });
  }

  for (const addon of addonsOf(item)) {
    const line = `+ ${selectionName(addon)}`;
    const price = addonPrice(addon);
    const total = addonLineTotal(item, addon);
    if (hasArabic(line)) {
      const figures = `${asText(item.quantity)}  ${num(price)}  ${num(total)}`;
      doc.push(await rasterTwoCol(figures, line, ctx.widthPx, { fontPx: 22 }));
    } else {
      fourCol(doc, ctx, line, asText(item.quantity), num(price), num(total), {
        prices: true,
        indent: 1,
      });
    }
  }

  if (item.note) {
    const line = `Note: ${item.note}`;
    if (hasArabic(line))
      await rasterText(doc, ctx, line, { align: "left", bold: true, fontPx: 22 });
    else for (const piece of wrapText(line, ctx.lineChars)) boldLine(doc, piece);
  }
}

export async function latinGroupTitle(
  doc: Doc,
  ctx: TicketContext,
  title: string,
  fontPx: number,
): Promise<void> {
  if (hasArabic(title)) await rasterText(doc, ctx, title, { align: "left", bold: true, fontPx });
  else boldLine(doc, title.toUpperCase());
}

export async function orderMessage(doc: Doc, ctx: TicketContext, note: unknown): Promise<void> {
  const message = asText(note);
  if (!message) return;
  doc.ln();
  boldLine(doc, "ORDER MESSAGE:");
  if (hasArabic(message)) await rasterText(doc, ctx, message, { align: "left", fontPx: 22 });
  else for (const piece of chunkText(message, ctx.lineChars)) doc.ln(piece);
}

async function latinLoyalty(doc: Doc, ctx: TicketContext, order: PrintedOrder): Promise<void> {
  const lines = loyaltyLines(order);
  if (lines.length === 0) return;
  dashedSep(doc, ctx);
  for (const { key, value } of lines) {
    await kv(doc, ctx, LOYALTY_LABELS[key], value, key === "balance" ? { bold: true } : undefined);
  }
}

/**
 * Subtotal, discount, the VAT at the settings' rate when asked, the tip, the TOTAL the guest paid
 * (tip included) and each tender: receipt and kitchen.
 */
export async function latinTotalRows(
  doc: Doc,
  ctx: TicketContext,
  order: PrintedOrder,
  withTax: boolean,
): Promise<void> {
  const bold = { bold: true };
  const totals = receiptTotals(order);
  await kv(doc, ctx, "Subtotal", money(ctx, totals.subtotal), bold);
  if (positive(totals.discount)) {
    await kv(doc, ctx, "Discount", `-${money(ctx, totals.discount)}`, bold);
  }
  if (withTax) {
    const invoice = invoiceOf(ctx);
    const rate = Number(invoice.taxRate) || 0;
    await kv(doc, ctx, `${invoice.taxName || "Tax"} ${rate}%`, money(ctx, totals.tax), bold);
  }
  if (positive(totals.tip)) await kv(doc, ctx, "Tip", money(ctx, totals.tip), bold);
  dashedSep(doc, ctx);
  await kv(doc, ctx, "TOTAL", money(ctx, totals.total), { bold: true, big: true });
  for (const { method, amount } of totals.payments) {
    await kv(doc, ctx, `Payment (${method})`, money(ctx, amount), bold);
  }
}

async function latinTotals(doc: Doc, ctx: TicketContext, order: PrintedOrder): Promise<void> {
  const bold = { bold: true };
  const withTax = ctx.config.showTaxSplit === true && invoiceOf(ctx).showTax !== false;
  await latinTotalRows(doc, ctx, order, withTax);
  const { cashTendered, change } = receiptTotals(order);
  if (cashTendered > 0) await kv(doc, ctx, "Cash Tendered", money(ctx, cashTendered), bold);
  if (change > 0) await kv(doc, ctx, "Change Due", money(ctx, change), bold);
  const balance = order.customer?.currentBalance;
  if (balance != null && balance > 0) {
    await kv(doc, ctx, "Customer Balance", money(ctx, balance), bold);
  }
  await latinLoyalty(doc, ctx, order);
  await orderMessage(doc, ctx, order.note);
}

/** Under a Latin ticket's order type: the guest pager, if any, then the order's date and time. */
export async function latinPagerAndTime(
  doc: Doc,
  ctx: TicketContext,
  order: PrintedOrder,
): Promise<void> {
  await pagerBlock(doc, ctx, order.pagerNumber, false);
  await centered(doc, ctx, localDateTime(order.timestamp, asText(ctx.language) || undefined), {
    bold: true,
  });
}

async function latinReceipt(doc: Doc, order: PrintedOrder, ctx: TicketContext): Promise<void> {
  if (ctx.duplicateLabel) await duplicateBanner(doc, ctx, asText(ctx.duplicateLabel));
  await headerBlock(doc, ctx);
  solidSep(doc, ctx);

  await centered(doc, ctx, order.orderNumber ?? "", { bold: true, big: true });
  if (order.sourceType === "KIOSK" && order.kioskOrderNumber) {
    await centered(doc, ctx, `KO: ${order.kioskOrderNumber}`, { bold: true });
  }
  solidSep(doc, ctx);

  const type = asText(order.orderType).toLowerCase();
  if (type === "delivery" || type === "takeaway") {
    await orderTypeBanner(doc, ctx, latinOrderType(type).toUpperCase());
    if (type === "delivery" && order.livreurName) {
      await centered(doc, ctx, `Driver: ${order.livreurName}`, { bold: true });
      if (order.livreurPhone) await centered(doc, ctx, order.livreurPhone, { bold: true });
    }
  } else {
    await centered(doc, ctx, latinOrderType(order.orderType), { bold: true });
    solidSep(doc, ctx);
  }

  await latinPagerAndTime(doc, ctx, order);
  await userLines(doc, ctx, order);
  await latinCustomerBlock(doc, ctx, order);

  solidSep(doc, ctx);
  fourCol(doc, ctx, "ITEM", "QTY", "PU", "PRICE", { prices: true, bold: true });
  solidSep(doc, ctx);
  await walkItems(order.items, ctx.config, {
    separator: () => dashedSep(doc, ctx),
    title: (title) => latinGroupTitle(doc, ctx, title, 24),
    item: (item) => latinReceiptItem(doc, ctx, item),
  });
  solidSep(doc, ctx);

  if (order.hideTotals !== true) await latinTotals(doc, ctx, order);
  await qrBlock(doc, ctx, order, false);
  const watermark = asText(ctx.config.watermark);
  if (watermark) await centered(doc, ctx, watermark, { bold: true, big: true });
  const footer = invoiceOf(ctx).footerMessage || asText(ctx.config.footerMessage);
  if (footer) {
    doc.ln();
    await centered(doc, ctx, footer, { bold: true });
  }
}

// Anyone without a record whose name is empty or a placeholder is greeted as a walk-in guest.
const ARABIC_WALK_IN = /walk|عابر|بدون/i;

async function arabicTotal(
  doc: Doc,
  ctx: TicketContext,
  label: string,
  value: string,
  options: { bold?: boolean; big?: boolean } = { bold: true },
): Promise<void> {
  const fontPx = options.big ? 31 : 24;
  doc.push(await rasterTwoCol(value, label, ctx.widthPx, { bold: options.bold, fontPx }));
}

async function arabicReceipt(doc: Doc, order: PrintedOrder, ctx: TicketContext): Promise<void> {
  const cash = (value: unknown) => money(ctx, value);
  const centre = (value: string, fontPx: number) =>
    rasterText(doc, ctx, value, { align: "center", bold: true, fontPx });

  if (ctx.duplicateLabel) await duplicateBanner(doc, ctx, asText(ctx.duplicateLabel));
  await headerBlock(doc, ctx);
  if (ctx.config.hideHeader !== true) solidSep(doc, ctx);
  await centered(doc, ctx, getDisplayOrderNumber(order), { bold: true, big: true });
  solidSep(doc, ctx);

  const type = asText(order.orderType);
  if (type === "takeaway" || type === "delivery") {
    await orderTypeBanner(doc, ctx, arabicOrderType(type));
    if (type === "delivery" && order.livreurName) {
      await centered(doc, ctx, `السائق: ${order.livreurName}`, { bold: true });
      if (order.livreurPhone) await centered(doc, ctx, order.livreurPhone, { bold: true });
    }
  } else {
    await centered(doc, ctx, arabicOrderType(type), { bold: true, fontPx: 27 });
  }

  await pagerBlock(doc, ctx, order.pagerNumber, true);
  await centered(doc, ctx, fixedDateTime(order.timestamp, "dd/MM/yyyy, HH:mm:ss"), {
    bold: true,
  });
  await centre(
    `المستخدم: ${asText(order.cashierName) || asText(order.waiterName) || "غير معروف"}`,
    24,
  );

  const table = tableNameOf(order);
  if (table) await centre(`الطاولة: ${table}`, 24);
  if (order.guests) await centre(`عدد الضيوف: ${order.guests}`, 24);

  let name = asText(order.customerName) || asText(order.customer?.name);
  if (!order.customer && (!name || ARABIC_WALK_IN.test(name))) name = "زبون بدون طلب مسبق";
  if (name) await centre(`الزبون: ${name}`, 24);
  const phone = asText(order.customer?.phone) || asText(order.customerPhone);
  if (phone) await centre(`الهاتف: ${phone}`, 24);
  const address = customerAddress(order.customer?.address, true);
  if (address) await centre(`العنوان: ${address}`, 22);
  const balance = order.customer?.currentBalance;
  if (typeof balance === "number" && balance > 0) await centre(`رصيد الزبون: ${cash(balance)}`, 24);

  solidSep(doc, ctx);
  doc.push(await AR_RECEIPT_COLS.header(ctx.widthPx));
  solidSep(doc, ctx);
  await walkItems(order.items, ctx.config, {
    separator: () => dashedSep(doc, ctx),
    title: (title) => rasterText(doc, ctx, title, { align: "right", bold: true, fontPx: 24 }),
    item: async (item) => {
      const row = AR_RECEIPT_COLS.row(
        ctx.widthPx,
        asText(item.name),
        quantityText(item),
        num(item.basePrice ?? 0),
        num(ownLineTotal(item)),
      );
      doc.push(await row);
      const variant = variantName(item);
      if (variant) {
        await rasterText(doc, ctx, `- ${variant}`, { align: "right", bold: true, fontPx: 22 });
      }
      const q = Number(item.quantity) || 1;
      for (const addon of addonsOf(item)) {
        const price = addonPrice(addon);
        const cells = AR_RECEIPT_COLS.row(
          ctx.widthPx,
          `+ ${selectionName(addon)}`,
          q,
          num(price),
          num(addonLineTotal(item, addon)),
          22,
        );
        doc.push(await cells);
      }
      if (item.note) await rasterText(doc, ctx, `* ${item.note}`, { align: "right", fontPx: 22 });
    },
  });
  solidSep(doc, ctx);

  const invoice = invoiceOf(ctx);
  const totals = receiptTotals(order);
  await arabicTotal(doc, ctx, "المجموع الفرعي", cash(totals.subtotal));
  if (positive(totals.discount)) await arabicTotal(doc, ctx, "الخصم", `-${cash(totals.discount)}`);
  if (invoice.showTax !== false) {
    const label = `${invoice.taxName || "TVA"} ${invoice.taxRate || 0}%`;
    await arabicTotal(doc, ctx, label, cash(totals.tax));
  }
  if (positive(totals.tip)) await arabicTotal(doc, ctx, "البقشيش", cash(totals.tip));
  dashedSep(doc, ctx);
  await arabicTotal(doc, ctx, "المجموع الكلي", cash(totals.total), { bold: true, big: true });
  const payments = [...totals.payments];
  // Without a method the receipt still says what was paid, as cash.
  if (payments.length === 0) {
    payments.push({ method: "", amount: Number(order.amountPaid ?? order.total) || 0 });
  }
  for (const { method, amount } of payments) {
    await arabicTotal(doc, ctx, `الدفع (${arabicPaymentMethod(method)})`, cash(amount));
  }
  if (totals.cashTendered > 0)
    await arabicTotal(doc, ctx, "المبلغ المسلم نقدًا", cash(totals.cashTendered));
  if (totals.change > 0) await arabicTotal(doc, ctx, "الباقي", cash(totals.change));
  await arabicLoyalty(doc, ctx, order);

  if (order.qrCodeDataUrl) {
    solidSep(doc, ctx);
    await qrBlock(doc, ctx, order, true);
  }
  doc.ln();
  await centered(doc, ctx, invoice.footerMessage || "شكراً لزيارتكم", { bold: true });
}

async function arabicLoyalty(doc: Doc, ctx: TicketContext, order: PrintedOrder): Promise<void> {
  const lines = loyaltyLines(order);
  if (lines.length === 0) return;
  dashedSep(doc, ctx);
  for (const { key, value } of lines) {
    // The balance keeps the total rows' bold; the other points lines are plain.
    await arabicTotal(
      doc,
      ctx,
      AR_LOYALTY_LABELS[key],
      value,
      key === "balance" ? undefined : { bold: false },
    );
  }
}

export async function buildReceiptEscPos(
  order: PrintedOrder,
  ctx: TicketContext,
): Promise<Uint8Array> {
  const doc = new Doc({ codepage: ctx.profile.codepage });
  doc.init();
  if (ctx.layoutArabic === true) await arabicReceipt(doc, order, ctx);
  else await latinReceipt(doc, order, ctx);
  finish(doc, ctx);
  return doc.build();
}
