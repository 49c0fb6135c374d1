// The PDF ticket's page: the roll widths, and the height of a roll page estimated before drawing
// (a roll has no fixed length, and the renderer needs one).
import type { PrintConfig } from "./printConfig";
import type { PrintableOrder, PrintItem, TicketCustomer } from "./printedOrder";
import type { TicketSettings } from "./ticketSettings";
import { addonsOf, isWeightLine, selectionName } from "./ticketText";
import { changeDue, loyaltyLines, toNumber } from "./ticketFigures";

export type DocumentType = "receipt" | "kitchen" | "invoice" | "report";

/** What the document draws: the printed order plus the document-only fields. */
export interface DocumentData extends PrintableOrder {
  customer?: DocumentCustomer | null;
  duplicateLabel?: string;
  cashierName?: string;
  isDeletion?: boolean;
  loyaltyEnabled?: boolean;
  loyaltyPreviousBalance?: number;
  loyaltyNewBalance?: number;
  loyaltyAvailableBalance?: number;
}

export interface DocumentCustomer extends TicketCustomer {
  enableCredit?: boolean;
  birthDate?: string;
  gender?: string;
  notes?: string;
}

export type DocumentSettings = Partial<TicketSettings>;

export const ROLL_WIDTHS: Record<string, number> = { "80mm": 226, "58mm": 164 };
export const MIN_ROLL_HEIGHT = 300;

export interface DocumentMetrics {
  /** Base font size in points. */
  o: number;
  /** One line: 1.5 o. */
  e: number;
  wide: boolean;
}

export function documentMetrics(
  config: Pick<PrintConfig, "baseFontSize" | "printerType">,
  settings: DocumentSettings,
): DocumentMetrics {
  const o = (toNumber(config.baseFontSize) || 11) * (toNumber(settings.globalFontScale) || 1);
  return { o, e: 1.5 * o, wide: config.printerType === "80mm" };
}

export const itemsOf = (data: DocumentData): PrintItem[] =>
  Array.isArray(data.items) ? (data.items as PrintItem[]) : [];

/** Item figures show only when the kitchen asked for prices. */
export const isKitchenWithoutPrices = (type: DocumentType, settings: DocumentSettings): boolean =>
  type === "kitchen" && settings.printKitchenTicketWithPrices !== true;

export const printsTotals = (
  type: DocumentType,
  data: DocumentData,
  settings: DocumentSettings,
): boolean => !isKitchenWithoutPrices(type, settings) && data.hideTotals !== true;

export function headerLogo(config: PrintConfig, settings: DocumentSettings): string {
  if (config.hideHeader || !config.showLogo) return "";
  if (settings.invoiceSettings?.showLogo === false) return "";
  const logoBase64 = typeof config.logoBase64 === "string" ? config.logoBase64 : "";
  return settings.logoUrl || logoBase64;
}

export function customerNameOf(data: DocumentData): string {
  return data.customerName || data.customer?.name || "";
}

export function customerAddressOf(customer: DocumentCustomer | null | undefined): string {
  const address = customer?.address;
  if (typeof address === "string") return address;
  if (!address || typeof address !== "object") return "";
  const a = address as Record<string, unknown>;
  return [a.street, a.city, a.postalCode, a.country]
    .filter((part): part is string => typeof part === "string" && part !== "")
    .join(", ");
}

export function printsCustomerBlock(config: PrintConfig, data: DocumentData): boolean {
  const phone = data.customer?.phone || data.customerPhone;
  return (
    config.showCustomerInfo === true &&
    !!(customerNameOf(data) || phone || customerAddressOf(data.customer))
  );
}

export function footerText(config: PrintConfig, settings: DocumentSettings): string {
  const fromInvoice = settings.invoiceSettings?.footerMessage;
  return String((typeof fromInvoice === "string" && fromInvoice) || config.footerMessage || "");
}

const lines = (text: unknown, perLine: number): number =>
  Math.max(1, Math.ceil(String(text ?? "").length / perLine));

/** The height of a roll page in points, from the content it will hold; at least 300. */
export function estimateRollHeight(
  config: PrintConfig,
  type: DocumentType,
  data: DocumentData,
  settings: DocumentSettings,
): number {
  const { o, e, wide } = documentMetrics(config, settings);
  const margins = config.margins ?? { top: 0, bottom: 0 };
  const kitchen = type === "kitchen";
  const orderType = String(data.orderType ?? "").toLowerCase();
  const name = settings.name || config.businessName;
  const address = settings.address || config.businessAddress;
  const phone = settings.phone || config.businessPhone;
  let h = toNumber(margins.top) + toNumber(margins.bottom) + 5;

  if (data.duplicateLabel) h += (o + 10) * 1.5 + 22;
  if (headerLogo(config, settings)) h += 60;
  if (name) h += (o + 4) * 1.5;
  if (address) h += e;
  if (phone) h += e;
  h += 10;
  h += kitchen ? (o + 2) * 3 + 10 : (o + 4) * 4.5 + 12;
  if (type === "receipt" && (orderType === "delivery" || orderType === "takeaway")) {
    h += (o + 16) * 1.5 + 32 + 20;
    if (orderType === "delivery" && data.livreurName) {
      h += (o + 2) * 1.5 + 6;
      if (data.livreurPhone) h += (o - 1) * 1.5;
    }
  }
  if (String(data.pagerNumber ?? "").trim()) h += (o - 1) * 1.5 + (o + 8) * 1.5 + 13;
  h += e + 5;

  if (printsCustomerBlock(config, data)) {
    h += customerNameOf(data) ? e + 15 : 15;
    const c = data.customer;
    if (c) {
      if (c.phone || c.email) h += e;
      if (c.companyName || c.taxNumber) h += e;
      if (customerAddressOf(c)) h += 1.5 * e;
      if (c.enableCredit) h += e;
      if (c.birthDate || c.gender) h += e;
      if (c.notes) h += lines(c.notes, wide ? 40 : 25) * e;
    }
  }
  h += 15 + e + 10;

  for (const item of itemsOf(data)) {
    h += lines(item.name, wide ? 25 : 15) * e;
    if (isWeightLine(item) && item.weight) h += 0.5 * e;
    if (selectionName(item.selectedVariant)) h += e;
    h += addonsOf(item).length * e;
    if (item.note) h += lines(item.note, wide ? 35 : 20) * e;
    h += 4;
  }
  h += 15;

  if (printsTotals(type, data, settings)) {
    h += e + 5;
    if (config.showTaxSplit) h += e + 5;
    if (toNumber(data.discount) > 0) h += e + 5;
    if (toNumber(data.tip) > 0) h += e + 5;
    h += (o + 4) * 1.5 + 10;
    if (data.paymentMethod) h += e + 5;
    if (changeDue(data) > 0) h += e + 5;
    const loyalty = loyaltyLines(data);
    if (loyalty.length > 0) h += 4 + loyalty.length * e;
  }
  if (!kitchen) {
    h += 20;
    if (config.watermark) h += 45;
    const footer = footerText(config, settings);
    if (footer) h += lines(footer, wide ? 40 : 25) * o * 1.5;
  }
  if (data.qrCodeDataUrl) h += 96 + 1.5 * o + 12 + 12;
  if (!kitchen && data.note) h += lines(data.note, wide ? 35 : 20) * e + 20;
  h += 60;
  h += Math.max(e, 0.05 * h);
  return Math.max(MIN_ROLL_HEIGHT, h);
}

/** The page size: roll paper 226 or 164 points wide with the estimated height, else A4. */
export function documentPageSize(
  config: PrintConfig,
  type: DocumentType,
  data: DocumentData,
  settings: DocumentSettings,
): [number, number] | "A4" {
  const width = ROLL_WIDTHS[String(config.printerType)];
  if (!width) return "A4";
  return [width, estimateRollHeight(config, type, data, settings)];
}
