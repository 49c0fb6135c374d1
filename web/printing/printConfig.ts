// Per-kind print layout settings, stored in the device setting `printConfigs`.

export type PrintKind = "receipt" | "invoice" | "kitchen" | "zreport" | "statement";

export const PRINT_KINDS: readonly PrintKind[] = [
  "receipt",
  "invoice",
  "kitchen",
  "zreport",
  "statement",
];

export type PaperType = "58mm" | "80mm" | "A4";

export interface TaxRate {
  name: string;
  rate: number;
}

export interface PrintConfig {
  printerType: PaperType | string;
  copies: number;
  margins: { top: number; right: number; bottom: number; left: number };
  baseFontSize: number;
  fontFamily: string;
  showLogo: boolean;
  hideHeader: boolean;
  logoAlignment: "left" | "center" | "right" | string;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessEmail: string;
  invoicePrefix: string;
  invoiceSuffix: string;
  nextInvoiceNumber: number;
  taxRates: TaxRate[];
  roundingStrategy: string;
  decimalPrecision: number;
  currencySymbol: string;
  currencyPosition: string;
  footerMessage: string;
  reportTemplate: string;
  showFinancialSummary: boolean;
  showStatistics: boolean;
  kitchenGroupItems: boolean;
  sortItemsByCategory: boolean;
  showCategoryTitle: boolean;
  showCashierName: boolean;
  showCustomerInfo: boolean;
  showTaxSplit: boolean;
  layoutPreset: string;
  // Statement only.
  showFooter?: boolean;
  showRunningBalance?: boolean;
  showPeriod?: boolean;
  rowSpacing?: number;
  [field: string]: unknown;
}

export type PrintConfigs = Record<PrintKind, PrintConfig>;

export const DEFAULT_PRINT_CONFIG: Readonly<PrintConfig> = Object.freeze({
  printerType: "80mm",
  copies: 1,
  margins: Object.freeze({ top: 10, right: 10, bottom: 10, left: 10 }),
  baseFontSize: 11,
  fontFamily: "Courier",
  showLogo: true,
  hideHeader: false,
  logoAlignment: "center",
  businessName: "Rivi RUR Enterprise",
  // Blank unless the business fills them in: nothing on paper is made up.
  businessAddress: "",
  businessPhone: "",
  businessEmail: "",
  invoicePrefix: "INV-",
  invoiceSuffix: "",
  nextInvoiceNumber: 10001,
  taxRates: Object.freeze([Object.freeze({ name: "VAT", rate: 20 })]) as unknown as TaxRate[],
  roundingStrategy: "nearest",
  decimalPrecision: 2,
  currencySymbol: "$",
  currencyPosition: "before",
  footerMessage: "Thank you for your business!",
  reportTemplate: "compact",
  showFinancialSummary: true,
  showStatistics: true,
  kitchenGroupItems: true,
  sortItemsByCategory: false,
  showCategoryTitle: false,
  showCashierName: true,
  showCustomerInfo: true,
  showTaxSplit: true,
  layoutPreset: "modern",
});

const KIND_BASE: Record<PrintKind, Partial<PrintConfig>> = {
  receipt: {},
  invoice: {},
  kitchen: {},
  zreport: { baseFontSize: 12, showFinancialSummary: true, showStatistics: true },
  statement: {
    baseFontSize: 12,
    printerType: "80mm",
    showFooter: true,
    showRunningBalance: true,
    showPeriod: true,
    rowSpacing: 0,
  },
};

const KIND_FORCED: Record<PrintKind, Partial<PrintConfig>> = {
  receipt: { businessName: "Rivi RUR - Receipt" },
  invoice: { printerType: "A4", businessName: "Rivi RUR - Invoice" },
  kitchen: { businessName: "Kitchen Ticket", showTaxSplit: false },
  // The reports tab edits the switches and paper of these two; what is stored wins there.
  zreport: { businessName: "Daily Z-Report" },
  statement: { businessName: "Account Statement" },
};

function asRecord(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

// Fresh copies, so a caller editing the result never changes the defaults. Most fields are
// plain texts, numbers and switches, which need no copy: a structured clone of each was most of
// a kitchen ticket's script time.
const clone = <T>(value: T): T =>
  value !== null && typeof value === "object" ? structuredClone(value) : value;

// Sample contact details earlier defaults held; settings saved since then still carry them, and
// they are no business's own.
const SAMPLE_CONTACTS: Readonly<Record<string, string>> = {
  businessAddress: "12 Market Street",
  businessPhone: "+000 000 000",
  businessEmail: "contact@example.com",
};

// DEFAULT_PRINT_CONFIG, then base, then overrides, then forced, field by field.
export function normalizeConfig(
  base?: unknown,
  overrides?: unknown,
  forced?: unknown,
): PrintConfig {
  const out: Record<string, unknown> = {};
  for (const layer of [DEFAULT_PRINT_CONFIG, base, overrides, forced]) {
    for (const [field, value] of Object.entries(asRecord(layer))) {
      if (value !== undefined) out[field] = clone(value);
    }
  }
  for (const [field, sample] of Object.entries(SAMPLE_CONTACTS)) {
    if (out[field] === sample) out[field] = "";
  }
  return out as PrintConfig;
}

/** One kind's config from the stored configs, as `normalizePrintConfigs` makes it. */
export function normalizePrintConfig(stored: unknown, kind: PrintKind): PrintConfig {
  const base = { ...KIND_BASE[kind], ...asRecord(asRecord(stored)[kind]) };
  return normalizeConfig(base, undefined, KIND_FORCED[kind]);
}

const normalizedByStore = new WeakMap<object, Map<PrintKind, Readonly<PrintConfig>>>();

/**
 * `normalizePrintConfig`'s answer, made once for each stored configs object and kind (the
 * settings store replaces that object whenever it changes). Shared between callers: read it,
 * never change it. A kitchen run of three tickets normalised the same config three times.
 */
export function sharedPrintConfig(stored: unknown, kind: PrintKind): Readonly<PrintConfig> {
  if (stored === null || typeof stored !== "object") return normalizePrintConfig(stored, kind);
  let byKind = normalizedByStore.get(stored);
  if (!byKind) normalizedByStore.set(stored, (byKind = new Map()));
  let config = byKind.get(kind);
  if (!config) byKind.set(kind, (config = normalizePrintConfig(stored, kind)));
  return config;
}

export function normalizePrintConfigs(stored?: unknown): PrintConfigs {
  const result = {} as PrintConfigs;
  for (const kind of PRINT_KINDS) result[kind] = normalizePrintConfig(stored, kind);
  return result;
}
