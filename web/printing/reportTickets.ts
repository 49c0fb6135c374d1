// Printing the documents that are not orders: the Z or X report of a cash shift, any report
// pseudo-order and a promotion's voucher. Each is captured as a picture and printed as a PDF;
// when the picture cannot be made, the reports fall back to the standard PDF ticket.
import { createElement, type ReactElement } from "react";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useUserStore } from "../shell/access/userStore";
import { translate, useLanguageStore, type Translate } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { CouponThermalTicket, COUPON_TICKET_ID, type CouponPromotion } from "./CouponThermalTicket";
import type { DocumentData, DocumentSettings } from "./documentLayout";
import type { KitchenPrinterRecord } from "./escposTransport";
import { captureTicketPng, measure, mountOffscreen, pictureToPdf } from "./imageTicket";
import { renderTicketToPagedPdf } from "./pagedTicketPdf";
import { printBlob } from "./printBlob";
import { normalizePrintConfigs } from "./printConfig";
import type { PrintItem } from "./printedOrder";
import type { PrintResult } from "./printResult";
import { REPORT_TICKET_ID, ReportThermalTicket } from "./ReportThermalTicket";
import type { ReportTicketOrder } from "./reportTicketOrder";
import type { ReportTicketSettings } from "./reportTicketParts";
import { toNumber } from "./ticketFigures";
import { inlineLogo } from "./ticketPicture";
import { buildTicketSettings } from "./ticketSettings";
import { maskZReport, type ZFigure, type ZReportData } from "./zReport";
import { Z_REPORT_TICKET_ID, ZReportTicket } from "./ZReportTicket";

/** Report pages are 400 pt wide whatever the paper; the picture is drawn for the paper. */
export const REPORT_PAGE_WIDTH_PT = 400;
const COUPON_PAGE_WIDTH_PT = 400;
const COUPON_RENDER_WAIT_MS = 1000;
const COUPON_FALLBACK_WIDTH_PX = 384;

/** The printer a report goes to: its record's paper, else the device's width, in dots. */
export function reportTargetDots(
  printer: Pick<KitchenPrinterRecord, "paperWidth"> | null | undefined,
  printerWidthPx: unknown,
): number {
  if (printer?.paperWidth === "58mm") return 384;
  if (printer?.paperWidth === "80mm") return 576;
  return toNumber(printerWidthPx) || 576;
}

/** Wide paper takes the 540 px layout, 58 mm paper the 384 px one. */
export function reportRenderWidth(
  printer: Pick<KitchenPrinterRecord, "paperWidth"> | null | undefined,
  printerWidthPx: unknown,
): number {
  return reportTargetDots(printer, printerWidthPx) > 400 ? 540 : 384;
}

function currentTranslator(): { t: Translate; language: string } {
  const language = useLanguageStore.getState().language;
  return { t: (key, fallback, vars) => translate(language, key, fallback, vars), language };
}

async function withInlineLogo<T extends { logoUrl?: string }>(settings: T): Promise<T> {
  return settings.logoUrl ? { ...settings, logoUrl: await inlineLogo(settings.logoUrl) } : settings;
}

function failedToast(description: string): void {
  toast({ title: "Print Failed", description, variant: "destructive" });
}

/** The closure as the standard PDF ticket, for when its picture cannot be made. */
export async function generateZReportLegacyPDFBlob(
  data: ZReportData,
  settings: ReportTicketSettings,
): Promise<Blob> {
  const device = useSettingsStore.getState();
  const zreport = normalizePrintConfigs(device.printConfigs).zreport;
  const config = {
    ...zreport,
    baseFontSize: toNumber(device.zReportFontSize) || zreport.baseFontSize,
  };
  const figure = (name: string, value: ZFigure | undefined): PrintItem => ({
    name,
    quantity: 1,
    // A masked figure prints empty price cells.
    basePrice: value ?? undefined,
    totalPrice: value,
  });
  const section = (name: string): PrintItem => ({ name, quantity: 1, basePrice: 0, totalPrice: 0 });
  const { financials: f, payments: p, cashDrawer: d, stats: s } = data;
  const categories = data.categories ?? [];
  const items: PrintItem[] = [
    figure("Gross Sales", f.grossSales),
    figure("Discounts", f.discounts),
    ...(f.promotions !== undefined ? [figure("Promotions", f.promotions)] : []),
    figure("Refunds", f.refunds),
    figure("Tax", f.tax),
    ...(f.tips !== undefined ? [figure("Tips", f.tips)] : []),
    figure("Net Sales", f.netSales),
    ...(f.totalSales !== undefined ? [figure("Total Sales", f.totalSales)] : []),
    section("--- PAYMENTS ---"),
    figure("Cash", p.cash),
    figure("Card", p.card),
    figure("Other", p.other),
    ...(categories.length > 0
      ? [section("--- CATEGORIES ---"), ...categories.map((c) => figure(c.name, c.value))]
      : []),
    section("--- DRAWER ---"),
    figure("Opening", d.openingBalance),
    figure("Expected", d.expectedCash),
    section("--- STATS ---"),
    {
      name: "Total Orders",
      quantity: s.totalOrders ?? undefined,
      basePrice: s.averageTicket ?? undefined,
      totalPrice: toNumber(s.totalOrders) * toNumber(s.averageTicket),
    },
  ];
  const order: DocumentData = {
    id: `zrep-${Date.now()}`,
    orderNumber: `${data.type}-REP-${data.reportNumber || "01"}`,
    orderType: "report",
    status: "completed",
    timestamp: data.endTime || new Date(),
    subtotal: f.grossSales,
    total: f.netSales,
    discount: f.discounts,
    cashierName: data.cashierName || "System",
    items,
  };
  const merged = { globalFontScale: device.globalFontScale, ...settings } as DocumentSettings;
  const [{ DocumentRenderer }, { renderPdfBlob }] = await Promise.all([
    import("./DocumentRenderer"),
    import("./pdfDocuments"),
  ]);
  return renderPdfBlob(
    createElement(DocumentRenderer, { config, type: "report", data: order, settings: merged }),
  );
}

interface ReportPrint {
  /** The ticket element at a render width, given the settings with the logo inlined. */
  ticket: (settings: ReportTicketSettings, width: number) => ReactElement;
  selector: string;
  settings: ReportTicketSettings;
  legacyPdf: () => Promise<Blob>;
  /** The report's name in the log lines and its failure toast. */
  logName: string;
  failureText: string;
}

async function printReportPicture(
  job: ReportPrint,
  printerName: string | null | undefined,
  silent: boolean,
  printer: KitchenPrinterRecord | null | undefined,
): Promise<void> {
  try {
    const settings = await withInlineLogo(job.settings);
    const width = reportRenderWidth(printer, useSettingsStore.getState().printerWidthPx);
    const pdf = await renderTicketToPagedPdf(
      job.ticket(settings, width),
      job.selector,
      width,
      REPORT_PAGE_WIDTH_PT,
    );
    await printBlob(pdf, printerName, silent);
  } catch (error) {
    console.error(`[Printer] ${job.logName} raster failed, falling back to legacy PDF:`, error);
    try {
      await printBlob(await job.legacyPdf(), printerName, silent);
    } catch (fallbackError) {
      console.error(`[Printer] ${job.logName} legacy fallback also failed:`, fallbackError);
      if (!silent) failedToast(job.failureText);
    }
  }
}

/**
 * Prints the shift's Z or X report with the figures the signed-in user may not see masked.
 * Android devices with ESC/POS would send the picture to the printer directly; the desktop
 * host has no such branch.
 */
export async function printZReportTicket(
  data: ZReportData,
  settings: ReportTicketSettings,
  printerName?: string | null,
  silent = false,
  printer?: KitchenPrinterRecord | null,
): Promise<void> {
  const { t, language } = currentTranslator();
  const masked = maskZReport(data, (id) => useUserStore.getState().hasPermission(id));
  await printReportPicture(
    {
      ticket: (ticketSettings, width) =>
        createElement(ZReportTicket, {
          data: masked,
          settings: ticketSettings,
          t,
          language,
          width,
        }),
      selector: `#${Z_REPORT_TICKET_ID}`,
      settings,
      legacyPdf: () => generateZReportLegacyPDFBlob(masked, settings),
      logName: "Z report",
      failureText: "Could not print the Z report.",
    },
    printerName,
    silent,
    printer,
  );
}

/** Prints a report pseudo-order of the report screens, after their own ESC/POS attempt. */
export async function printReportTicket(
  order: ReportTicketOrder,
  printerName?: string | null,
  silent = false,
  printer?: KitchenPrinterRecord | null,
): Promise<void> {
  const { t, language } = currentTranslator();
  const settings = buildTicketSettings();
  await printReportPicture(
    {
      ticket: (ticketSettings, width) =>
        createElement(ReportThermalTicket, { order, settings: ticketSettings, t, language, width }),
      selector: `#${REPORT_TICKET_ID}`,
      settings,
      legacyPdf: async () => {
        const { generateDocumentPDFBlob } = await import("./pdfDocuments");
        return generateDocumentPDFBlob(order, "report", settings, order.cashierName);
      },
      logName: "Report",
      failureText: "Could not print the report.",
    },
    printerName,
    silent,
    printer,
  );
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Prints a promotion's voucher; nothing when it could not be made. */
export async function printCouponTicket(
  promotion: CouponPromotion,
  printerName?: string | null,
): Promise<PrintResult | undefined> {
  try {
    console.log("[Printer] Rendering Coupon Ticket...");
    const settings = await withInlineLogo(buildTicketSettings());
    const { t } = currentTranslator();
    const { container, dispose } = await mountOffscreen(
      createElement(CouponThermalTicket, { promotion, settings, t }),
    );
    let png: string;
    let size: { width: number; height: number };
    try {
      // The QR code and the logo settle in a fixed time; the voucher is small.
      await pause(COUPON_RENDER_WAIT_MS);
      const element = container.querySelector<HTMLElement>(`#${COUPON_TICKET_ID}`);
      if (!element) throw new Error("Coupon Ticket container not found");
      size = measure(element, COUPON_FALLBACK_WIDTH_PX);
      png = await captureTicketPng(element, { pixelRatio: 1 });
    } finally {
      dispose();
    }
    console.log("[QUENZO_PRINT] printCouponTicket", {
      isAndroid: false,
      escposEnabled: useSettingsStore.getState().escposEnabled,
      bluetoothPrinterMac: useSettingsStore.getState().bluetoothPrinterMac,
    });
    return await printBlob(await pictureToPdf(png, COUPON_PAGE_WIDTH_PT, size), printerName);
  } catch (error) {
    console.error("[Printer] Coupon print failed:", error);
    failedToast("Failed to generate coupon ticket.");
    return undefined;
  }
}
