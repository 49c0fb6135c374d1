// The pieces every ESC/POS ticket is laid out with. Each helper decides per text: Arabic is
// drawn as a raster chunk, anything else goes out as encoded text, so Latin stays sharp.
import { cleanText, type Doc } from "./escposDoc";
import type { EscposProfile } from "./escposTransport";
import type { PrintConfig } from "./printConfig";
import {
  dataUrlToGSv0,
  hasArabic,
  logoToEscposRaster,
  rasterBanner,
  rasterCells,
  rasterLine,
  rasterTwoCol,
  type RasterCell,
} from "./raster";
import { moneyText, toNumber } from "./ticketFigures";

export interface TicketContext {
  widthPx: number;
  lineChars: number;
  profile: EscposProfile;
  config: Partial<PrintConfig>;
  invoiceSettings?: {
    showLogo?: boolean;
    showTax?: boolean;
    taxName?: string;
    taxRate?: number;
    footerMessage?: string;
  } | null;
  logoUrl?: string | null;
  name?: string | null;
  address?: string | null;
  phone?: string | null;
  currencySymbol?: string;
  /** "before" or "after" the amount, as the owner chose; with a blank between when asked. */
  currencyPosition?: string;
  currencySpace?: boolean;
  // The print pipeline fills further fields for the layouts.
  [field: string]: unknown;
}

// Columns are measured on the text as the printer gets it: control characters gone, accents
// composed.
const prep = (value: unknown): string =>
  value == null ? "" : cleanText(String(value)).normalize("NFC");

export function padCenter(text: string, width: number): string {
  const cut = text.slice(0, Math.max(0, width));
  const rest = Math.max(0, width - cut.length);
  const before = Math.floor(rest / 2);
  return " ".repeat(before) + cut + " ".repeat(rest - before);
}

export async function centered(
  doc: Doc,
  ctx: TicketContext,
  text: string | null | undefined,
  options: { bold?: boolean; big?: boolean; fontPx?: number } = {},
): Promise<void> {
  const s = prep(text);
  if (!s) return;
  if (hasArabic(s)) {
    const fontPx = options.fontPx ?? (options.big ? 32 : 24);
    await doc.drawn(rasterLine(s, ctx.widthPx, { align: "center", bold: options.bold, fontPx }));
    return;
  }
  doc.align(1);
  if (options.big) doc.size(true);
  doc.bold(options.bold);
  doc.ln(s);
  doc.bold(false);
  if (options.big) doc.size(false);
  doc.align(0);
}

export async function kv(
  doc: Doc,
  ctx: TicketContext,
  key: string | null | undefined,
  value: string | null | undefined,
  options: { bold?: boolean; big?: boolean } = {},
): Promise<void> {
  const k = prep(key);
  const v = prep(value);
  if (hasArabic(k) || hasArabic(v)) {
    const fontPx = options.big ? 30 : 24;
    await doc.drawn(rasterTwoCol(v, k, ctx.widthPx, { bold: options.bold, fontPx }));
    return;
  }
  const w = options.big ? Math.floor(ctx.lineChars / 2) : ctx.lineChars;
  // A pair that does not fit keeps one space and runs on: amounts are never cut.
  const gap = Math.max(1, w - k.length - v.length);
  if (options.big) doc.size(true);
  doc.bold(options.bold);
  doc.ln(k + " ".repeat(gap) + v);
  doc.bold(false);
  if (options.big) doc.size(false);
}

export async function bar(
  doc: Doc,
  ctx: TicketContext,
  text: string | null | undefined,
  options: { fontPx?: number } = {},
): Promise<void> {
  const s = prep(text);
  if (!s) return;
  if (hasArabic(s)) {
    const fontPx = options.fontPx ?? 28;
    await doc.drawn(
      rasterLine(s, ctx.widthPx, { bold: true, invert: true, align: "center", fontPx }),
    );
    return;
  }
  doc.align(0);
  if (ctx.profile.supportsReverse) {
    doc.reverse(true).bold(true);
    doc.ln(padCenter(s, ctx.lineChars));
    doc.bold(false).reverse(false);
  } else {
    doc.bold(true);
    doc.ln(padCenter(`* ${s} *`, ctx.lineChars));
    doc.bold(false);
  }
}

// Reverse type where the printer has it, else a drawn banner, else a frame of asterisks.
export async function typeBanner(
  doc: Doc,
  ctx: TicketContext,
  text: string | null | undefined,
): Promise<void> {
  const s = prep(text);
  if (!s) return;
  if (hasArabic(s)) return bar(doc, ctx, s);
  doc.align(0);
  const h = Math.max(1, Math.floor(ctx.lineChars / 2));
  if (ctx.profile.supportsReverse) {
    doc.reverse(true);
    doc.ln(" ".repeat(ctx.lineChars));
    doc.bold(true).size(true);
    doc.ln(padCenter(s, h));
    doc.size(false).bold(false);
    doc.ln(" ".repeat(ctx.lineChars));
    doc.reverse(false);
  } else if (ctx.profile.supportsRaster) {
    await doc.drawn(rasterBanner(s, ctx.widthPx));
    doc.ln();
  } else {
    doc.bold(true);
    doc.ln("*".repeat(ctx.lineChars));
    doc.size(true);
    doc.ln(padCenter(`* ${s} *`, h));
    doc.size(false);
    doc.ln("*".repeat(ctx.lineChars));
    doc.bold(false);
  }
}

export async function duplicateBanner(
  doc: Doc,
  ctx: TicketContext,
  text: string | null | undefined,
): Promise<void> {
  const s = prep(text);
  if (!s) return;
  if (!hasArabic(s)) {
    await typeBanner(doc, ctx, s);
    doc.ln();
  } else if (ctx.profile.supportsRaster) {
    await doc.drawn(rasterBanner(s, ctx.widthPx, { direction: "rtl" }));
    doc.ln();
  } else {
    await bar(doc, ctx, s);
  }
}

export async function orderTypeBanner(
  doc: Doc,
  ctx: TicketContext,
  text: string | null | undefined,
): Promise<void> {
  const s = prep(text);
  if (!s) return;
  if (!ctx.profile.supportsRaster) return typeBanner(doc, ctx, s);
  const fontPx = Math.round(ctx.widthPx / 9);
  const padY = Math.round(0.6 * fontPx);
  doc.align(1);
  doc.ln();
  const direction = hasArabic(s) ? "rtl" : "ltr";
  await doc.drawn(rasterBanner(s, ctx.widthPx, { fontPx, padY, direction }));
  doc.ln();
  doc.align(0);
}

export function solidSep(doc: Doc, ctx: TicketContext): void {
  doc.ln("-".repeat(ctx.lineChars));
}

export function dashedSep(doc: Doc, ctx: TicketContext): void {
  doc.ln("- ".repeat(Math.floor(ctx.lineChars / 2)).trimEnd());
}

export async function headerBlock(
  doc: Doc,
  ctx: TicketContext,
  options: { nameOnly?: boolean } = {},
): Promise<void> {
  const { config } = ctx;
  if (config.hideHeader === true) return;
  const wantsLogo =
    !options.nameOnly &&
    config.showLogo &&
    ctx.invoiceSettings?.showLogo !== false &&
    ctx.logoUrl &&
    ctx.profile.supportsRaster;
  if (wantsLogo) {
    const chunk = await logoToEscposRaster(ctx.logoUrl, ctx.widthPx);
    if (chunk) {
      const align = config.logoAlignment === "left" ? 0 : config.logoAlignment === "right" ? 2 : 1;
      doc.align(align).push(chunk).ln().align(0);
    }
  }
  await centered(doc, ctx, ctx.name || config.businessName || "", { bold: true, fontPx: 30 });
  if (options.nameOnly) return;
  const address = ctx.address || config.businessAddress;
  if (address) await centered(doc, ctx, address);
  const phone = ctx.phone || config.businessPhone;
  if (phone) await centered(doc, ctx, phone);
}

export async function pagerBlock(
  doc: Doc,
  ctx: TicketContext,
  pager: string | number | null | undefined,
  arabic: boolean,
): Promise<void> {
  const number = pager == null ? "" : String(pager).trim();
  if (!number) return;
  solidSep(doc, ctx);
  await centered(doc, ctx, arabic ? "بيجر · PAGER" : "GUEST PAGER", { bold: true });
  await centered(doc, ctx, `#${number}`, { bold: true, big: true });
  solidSep(doc, ctx);
}

export async function qrBlock(
  doc: Doc,
  ctx: TicketContext,
  record: { qrCodeDataUrl?: string | null; qrCaption?: string | null },
  arabic: boolean,
): Promise<void> {
  const { qrCodeDataUrl, qrCaption } = record;
  if (!qrCodeDataUrl || !ctx.profile.supportsRaster) {
    if (qrCodeDataUrl && qrCaption) await centered(doc, ctx, `Ref: ${qrCaption}`, { bold: true });
    return;
  }
  const targetPx = Math.round(ctx.widthPx * (arabic ? 0.28 : 0.42));
  const chunk = await dataUrlToGSv0(qrCodeDataUrl, ctx.widthPx, { targetPx });
  if (!chunk) return;
  doc.align(1).push(chunk).ln().align(0);
  if (qrCaption) await centered(doc, ctx, qrCaption, { bold: true });
  await centered(doc, ctx, arabic ? "امسح للموافقة" : "Scan to approve");
}

export function finish(doc: Doc, ctx: TicketContext): void {
  const lines = Number(ctx.profile.feedLines);
  doc.feed(Number.isFinite(lines) ? Math.min(10, Math.max(0, Math.floor(lines))) : 3);
  doc.cutFor(ctx.profile.cutMode);
}

function wrapWords(text: string, width: number, indent: number): string[] {
  const w = Math.max(1, Math.floor(width));
  const words = text.split(/\s+/).filter(Boolean);
  if (indent > 0 && words.length) words[0] = " ".repeat(indent) + words[0];
  const lines: string[] = [];
  let line = "";
  for (let word of words) {
    while (word.length > w) {
      if (line) lines.push(line);
      line = "";
      lines.push(word.slice(0, w));
      word = word.slice(w);
    }
    if (!line) line = word;
    else if (line.length + 1 + word.length <= w) line += " " + word;
    else {
      lines.push(line);
      line = word;
    }
  }
  lines.push(line);
  return lines;
}

export function wrapText(text: string | null | undefined, width: number): string[] {
  return wrapWords(prep(text), width, 0);
}

interface FourColWidths {
  name: number;
  qty: number;
  unit: number;
  total: number;
}

function fourColWidths(m: number, prices: boolean): FourColWidths {
  if (!prices) {
    const qty = Math.max(4, Math.round(0.15 * m));
    return { name: m - qty, qty, unit: 0, total: 0 };
  }
  const qty = Math.max(3, Math.round(0.1 * m));
  const unit = Math.max(6, Math.round(0.2 * m));
  const total = Math.max(7, Math.round(0.25 * m));
  return { name: m - qty - unit - total, qty, unit, total };
}

// Below this, a big line's name column is too narrow to read; such lines print at normal size.
const MIN_BIG_NAME_CHARS = 4;

export function fourCol(
  doc: Doc,
  ctx: TicketContext,
  name: string | null | undefined,
  quantity: string | number | null | undefined,
  unitPrice: string | number | null | undefined,
  total: string | number | null | undefined,
  options?: { prices?: boolean; bold?: boolean; big?: boolean; indent?: number },
): void {
  const prices = options === undefined ? true : options.prices === true;
  let big = options?.big === true;
  let cols = fourColWidths(big ? Math.floor(ctx.lineChars / 2) : ctx.lineChars, prices);
  if (big && cols.name < MIN_BIG_NAME_CHARS) {
    big = false;
    cols = fourColWidths(ctx.lineChars, prices);
  }
  const indent = Math.max(0, Math.floor(options?.indent ?? 0));
  const lines = wrapWords(prep(name), cols.name, indent);
  const qty = prep(quantity);
  const tail = prices
    ? padCenter(qty, cols.qty) +
      prep(unitPrice).padStart(cols.unit) +
      prep(total).padStart(cols.total)
    : qty.slice(0, cols.qty).padStart(cols.qty);
  const blank = " ".repeat(cols.qty + cols.unit + cols.total);

  if (big) doc.size(true);
  doc.bold(options?.bold);
  lines.forEach((line, i) => doc.ln(line.padEnd(cols.name) + (i === 0 ? tail : blank)));
  doc.bold(false);
  if (big) doc.size(false);
}

export function money(ctx: TicketContext, value: unknown): string {
  return moneyText(value, ctx);
}

export function num(value: unknown): string {
  return value == null ? "" : toNumber(value).toFixed(2);
}

// The four-column Arabic item table, right to left; x and widths are fractions of the paper.
const AR_COLUMNS: ReadonlyArray<{ header: string } & Omit<RasterCell, "text">> = [
  { header: "الصنف", x: 0.99, align: "right", maxW: 0.38, bold: true },
  { header: "الكمية", x: 0.54, align: "center", maxW: 0.12, bold: false },
  { header: "سعر الوحدة", x: 0.36, align: "center", maxW: 0.24, bold: false },
  { header: "المجموع", x: 0.01, align: "left", maxW: 0.24, bold: true },
];

export const AR_RECEIPT_COLS = {
  columns: AR_COLUMNS,
  header(width: number, fontPx = 22): Promise<Uint8Array> {
    const cells = AR_COLUMNS.map(({ header, x, align, maxW }) => ({
      text: header,
      x,
      align,
      maxW,
      bold: true,
    }));
    return rasterCells(cells, width, { fontPx });
  },
  row(
    width: number,
    name: string,
    quantity: string | number,
    unitPrice: string,
    total: string,
    fontPx = 24,
  ): Promise<Uint8Array> {
    const texts = [name, quantity, unitPrice, total].map(prep);
    const cells = AR_COLUMNS.map(({ x, align, maxW, bold }, i) => ({
      text: texts[i],
      x,
      align,
      maxW,
      bold,
    }));
    return rasterCells(cells, width, { fontPx });
  },
};
