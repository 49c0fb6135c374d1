// The one entry every order ticket prints through: native ESC/POS first, then an image ticket
// when the content or the interface is Arabic, then a standard PDF. One call prints one ticket;
// copies are the caller's business.
import { text } from "../shell/recordFields";
import { useSettingsStore } from "../settings/useSettingsStore";
import { isDesktopHost } from "../shell/bridge";
import { translate, useLanguageStore } from "../i18n/translation";
import { pmark, pmeasure } from "../shell/perf";
import { hasArabic } from "../shell/textScript";
import { buildKitchenTicketEscPos } from "./kitchenTicketLayout";
import { buildReceiptEscPos } from "./receiptLayout";
import {
  lineCharsForWidth,
  printerKeyForTarget,
  escposProfileOf,
  resolveKitchenEscposTarget,
  resolveReceiptEscposTarget,
  sendEscPos,
  sendKitchenEscPos,
  type EscposSettings,
  type EscposTarget,
  type KitchenPrinterRecord,
} from "./escposTransport";
import { printImageTicket, type ImageTicketRequest } from "./imageTicket";
import { printBlob } from "./printBlob";
import { normalizePrintConfig, sharedPrintConfig, type PrintConfig } from "./printConfig";
import { preparePrintedOrder, type PrintableOrder, type PrintedOrder } from "./printedOrder";
import type { PrintResult } from "./printResult";
import { resolvePrintUserName } from "./printUser";
import { buildTicketSettings, type TicketSettings } from "./ticketSettings";
import type { TicketContext } from "./ticketHelpers";
import { addonsOf, selectionName, variantName } from "./ticketText";

export type SmartPrintType = "receipt" | "kitchen" | "invoice" | "report";

export interface SmartPrintOptions {
  /** The print ordinal of a receipt reprint; 2 and above print the duplicate label. */
  duplicateOrdinal?: number;
}

type Settings = ReturnType<typeof useSettingsStore.getState>;

const CUSTOMER_FINANCIALS = "Customer Financials";
const DUPLICATE_FALLBACK = "DUPLICATE ({{n}})";

function itemTextIsArabic(order: PrintedOrder): boolean {
  return order.items.some(
    (item) =>
      hasArabic(text(item.name)) ||
      hasArabic(text(item.note)) ||
      hasArabic(variantName(item)) ||
      addonsOf(item).some((addon) => hasArabic(selectionName(addon))),
  );
}

export interface ScriptTests {
  arabicContent: boolean;
  arabicInterface: boolean;
  imageWanted: boolean;
  arabicLayout: boolean;
}

export function scriptTests(
  order: PrintedOrder,
  type: string,
  ticket: TicketSettings,
  language: string,
): ScriptTests {
  const items = itemTextIsArabic(order);
  const restaurant = hasArabic(ticket.name);
  const customer = hasArabic(text(order.customer?.name));
  const arabicContent =
    restaurant ||
    items ||
    customer ||
    hasArabic(text(order.note)) ||
    hasArabic(text(ticket.invoiceSettings?.footerMessage)) ||
    hasArabic(text(order.reportTitle));
  const arabicInterface = language === "ar" && (type === "receipt" || type === "kitchen");
  const arabicLayout =
    arabicInterface || restaurant || items || customer || hasArabic(text(order.customerName));
  // The Android device branch is not built: the desktop host is never Android.
  return {
    arabicContent,
    arabicInterface,
    imageWanted: arabicContent || arabicInterface,
    arabicLayout,
  };
}

/** The reprint mark, in Arabic on an Arabic layout and in English otherwise. */
export function duplicateLabel(
  type: string,
  options: SmartPrintOptions | undefined,
  arabicLayout: boolean,
): string | undefined {
  const ordinal = type === "receipt" ? Math.floor(Number(options?.duplicateOrdinal) || 0) : 0;
  if (ordinal < 2) return undefined;
  return translate(arabicLayout ? "ar" : "en", "print.receipt.duplicate", DUPLICATE_FALLBACK, {
    n: ordinal,
  });
}

const documentType = (type: string): "receipt" | "invoice" | "report" =>
  type === "invoice" || type === "report" ? type : "receipt";

/** The member named on a ticket: the cashier given, else the order's waiter or its writer. */
export function printUserName(order: PrintableOrder, cashierName: string | undefined): string {
  return resolvePrintUserName({
    name: cashierName || text(order.waiterName),
    // A record id: its member's name, never the id itself, goes on paper.
    userId: text(order.createdBy),
    updatedBy: text(order.updatedBy),
  });
}

interface EscposJob {
  printed: PrintedOrder;
  type: "receipt" | "kitchen";
  settings: Settings;
  target: EscposTarget;
  cashierName?: string;
  configOverride?: Partial<PrintConfig>;
  isDeletion?: boolean;
  kitchenPrinter?: KitchenPrinterRecord | null;
  arabicContent: boolean;
  arabicLayout: boolean;
  duplicateLabel?: string;
  language: string;
}

async function printByEscpos(job: EscposJob): Promise<void> {
  const { settings, target, printed } = job;
  const escposSettings = settings as unknown as EscposSettings;
  const profile = escposProfileOf(escposSettings, printerKeyForTarget(target));
  if (!profile.supportsRaster && job.arabicContent) {
    throw new Error("escpos profile: raster unsupported, Arabic content present");
  }
  const config =
    job.type === "kitchen"
      ? { ...sharedPrintConfig(settings.printConfigs, "kitchen"), ...job.configOverride }
      : normalizePrintConfig(settings.printConfigs, "receipt");
  const cashierName = printUserName(printed, job.cashierName);
  const info = settings.restaurantInfo;
  const ctx: TicketContext = {
    name: info?.name,
    address: info?.address,
    phone: info?.phone,
    ...(typeof info?.logoUrl === "string" ? { logoUrl: info.logoUrl } : {}),
    currencySymbol: settings.currencySymbol ?? "",
    currencyPosition: settings.currencyPosition,
    currencySpace: settings.currencySpace === true,
    invoiceSettings: settings.invoiceSettings,
    config,
    widthPx: target.widthPx,
    lineChars: lineCharsForWidth(target.widthPx),
    layoutArabic: job.arabicLayout,
    cashierName,
    printKitchenTicketWithPrices: settings.printKitchenTicketWithPrices,
    kitchenFontScale: settings.kitchenFontScale,
    profile,
    duplicateLabel: job.duplicateLabel,
    language: job.language,
  };

  pmark("print:native:start");
  const bytes =
    job.type === "kitchen"
      ? await buildKitchenTicketEscPos(
          { ...printed, cashierName, isDeletion: job.isDeletion },
          ctx,
          { isDeletion: job.isDeletion, businessName: text(job.configOverride?.businessName) },
        )
      : await buildReceiptEscPos({ ...printed, cashierName }, ctx);
  pmark("print:native:built");
  pmeasure("print:build", "print:native:start");

  const sendSettings = {
    escposTimeoutMs: settings.escposTimeoutMs,
    escposRetries: settings.escposRetries,
  };
  if (job.type === "kitchen") {
    await sendKitchenEscPos(bytes, target, job.kitchenPrinter, { settings: sendSettings });
  } else {
    await sendEscPos(bytes, target, { settings: sendSettings });
  }
  pmeasure("print:transport", "print:native:built");
  pmeasure("print:total", "print:native:start");
}

function escposTarget(
  type: string,
  settings: Settings,
  printerName: string | undefined,
  kitchenPrinter: KitchenPrinterRecord | null | undefined,
): EscposTarget | null {
  const escposSettings = settings as unknown as EscposSettings;
  if (type === "kitchen") {
    return kitchenPrinter ? resolveKitchenEscposTarget(escposSettings, kitchenPrinter) : null;
  }
  return resolveReceiptEscposTarget(escposSettings, printerName);
}

/**
 * Prints one ticket and says truly whether it printed. Throws only when the standard PDF
 * cannot be made; the ESC/POS and image stages fall through to the next one.
 */
export async function handleSmartPrint(
  order: PrintableOrder,
  type: SmartPrintType | string = "receipt",
  cashierName?: string,
  configOverride?: Partial<PrintConfig>,
  isDeletion?: boolean,
  printerName?: string,
  kitchenPrinter?: KitchenPrinterRecord | null,
  silent = false,
  options: SmartPrintOptions = {},
): Promise<PrintResult> {
  const settings = useSettingsStore.getState();
  const ticketSettings = buildTicketSettings(settings);
  const printed = await preparePrintedOrder(order, type);
  const language = useLanguageStore.getState().language;
  const tests = scriptTests(printed, type, ticketSettings, language);
  const label = duplicateLabel(type, options, tests.arabicLayout);
  const pdfPrinter = printerName || settings.printerName || "";

  if (
    (type === "receipt" || type === "kitchen") &&
    isDesktopHost &&
    order.orderType !== CUSTOMER_FINANCIALS
  ) {
    const target = escposTarget(type, settings, printerName, kitchenPrinter);
    if (target) {
      try {
        await printByEscpos({
          printed,
          type,
          settings,
          target,
          cashierName,
          configOverride,
          isDeletion,
          kitchenPrinter,
          arabicContent: tests.arabicContent,
          arabicLayout: tests.arabicLayout,
          duplicateLabel: label,
          language,
        });
        return { ok: true, path: "escpos" };
      } catch (error) {
        console.warn("[Printer] Native ESC/POS failed — falling back to the PDF pipeline:", error);
      }
    }
  }

  pmark("print:legacy:start");
  if (tests.imageWanted && ["receipt", "kitchen", "invoice", "report"].includes(type)) {
    const request: ImageTicketRequest = {
      printed,
      type: type as SmartPrintType,
      settings,
      ticketSettings,
      userName: printUserName(printed, cashierName),
      duplicateLabel: label,
      isDeletion,
      arabicLayout: tests.arabicLayout,
      kitchenPrinter,
      stationHeader: type === "kitchen" ? text(configOverride?.businessName) : "",
    };
    try {
      const result = await printImageTicket(request, pdfPrinter, silent);
      pmeasure("print:legacy-total", "print:legacy:start");
      return result;
    } catch (error) {
      console.error("[Printer] Arabic raster fallback failed, using standard generator:", error);
    }
  }

  const { generateDocumentPDFBlob, generateKitchenPDFBlob } = await import("./pdfDocuments");
  const blob =
    type === "kitchen"
      ? await generateKitchenPDFBlob(printed, cashierName, configOverride, isDeletion)
      : await generateDocumentPDFBlob(printed, documentType(type), ticketSettings, cashierName, {
          customerBalanceResolved: true,
          duplicateLabel: label,
        });
  const result = await printBlob(blob, pdfPrinter, silent);
  pmeasure("print:legacy-total", "print:legacy:start");
  return result;
}
