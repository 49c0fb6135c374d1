// The image ticket: the ticket component rendered off screen, captured as a black-and-white
// picture and printed as a one-page PDF. Arabic shapes correctly here even where the printer
// or the standard PDF fonts cannot draw it.
import { createElement, type ComponentType, type ReactElement } from "react";
import { createRoot } from "react-dom/client";
import type { useSettingsStore } from "../settings/useSettingsStore";
import type { ArabicKitchenTicketProps } from "./ArabicKitchenTicket";
import type { ArabicReceiptTicketProps } from "./ArabicReceiptTicket";
import type { KitchenPrinterRecord } from "./escposTransport";
import { printBlob } from "./printBlob";
import { normalizePrintConfigs, type PrintConfig } from "./printConfig";
import type { PrintedOrder } from "./printedOrder";
import type { PrintResult } from "./printResult";
import { inlineLogo, PICTURE_THRESHOLD, thresholdPng, waitForTicketReady } from "./ticketPicture";
import type { ThermalTicketProps } from "./ThermalTicket";
import type { TicketSettings } from "./ticketSettings";

type Settings = ReturnType<typeof useSettingsStore.getState>;

export interface ImageTicketRequest {
  printed: PrintedOrder;
  type: "receipt" | "kitchen" | "invoice" | "report";
  settings: Settings;
  ticketSettings: TicketSettings;
  userName: string;
  duplicateLabel?: string;
  isDeletion?: boolean;
  arabicLayout: boolean;
  kitchenPrinter?: KitchenPrinterRecord | null;
  /** Kitchen tickets: the routing's "Station: …" line. */
  stationHeader?: string;
}

export const TICKET_SELECTOR = "#arabic-thermal-ticket";

/** Render width in CSS pixels and page width in points for each paper. */
export function imagePaper(paper: string): { renderWidth: number; pageWidth: number } {
  // The printable dots (384, 794, 540) divided by 1.15.
  if (paper === "58mm") return { renderWidth: 334, pageWidth: 164 };
  if (paper === "A4") return { renderWidth: 690, pageWidth: 595 };
  return { renderWidth: 470, pageWidth: 226 };
}

/** The layout settings of the ticket's kind: a report prints with the Z report's. */
function ticketConfig(request: ImageTicketRequest): PrintConfig {
  const configs = normalizePrintConfigs(request.settings.printConfigs);
  return configs[request.type === "report" ? "zreport" : request.type];
}

/** An invoice is always A4; the other kinds print on their configured paper. */
function imagePaperType(type: ImageTicketRequest["type"], config: PrintConfig): string {
  return type === "invoice" ? "A4" : config.printerType || "80mm";
}

// The device printer an Android build would send the picture to; only logged on the desktop.
function androidParams(request: ImageTicketRequest) {
  const { settings, kitchenPrinter, type } = request;
  const connection =
    kitchenPrinter?.connection || (type === "receipt" ? settings.escposPrinterType : "bluetooth");
  const byConnection: Record<string, string | undefined> = {
    bluetooth: settings.bluetoothPrinterMac,
    network: settings.networkPrinterHost,
    usb: settings.usbPrinterDevice,
  };
  const address = kitchenPrinter?.ipAddress || byConnection[connection] || "";
  const width =
    kitchenPrinter?.paperWidth === "58mm"
      ? 384
      : kitchenPrinter?.paperWidth === "80mm"
        ? 576
        : settings.printerWidthPx || 384;
  return { connection, address, width };
}

// Every prop the three tickets take; each reads the ones it knows.
type TicketProps = ThermalTicketProps & ArabicReceiptTicketProps & ArabicKitchenTicketProps;

async function ticketComponent(request: ImageTicketRequest): Promise<ComponentType<TicketProps>> {
  if (request.type === "receipt" && request.arabicLayout) {
    return (await import("./ArabicReceiptTicket")).ArabicReceiptTicket;
  }
  if (request.type === "kitchen" && request.arabicLayout) {
    return (await import("./ArabicKitchenTicket")).ArabicKitchenTicket;
  }
  return (await import("./ThermalTicket")).ThermalTicket;
}

/** The element's size as laid out; 0 sizes fall back so the page never has no area. */
export function measure(element: HTMLElement, renderWidth: number) {
  const box = element.getBoundingClientRect();
  const width = box.width || element.offsetWidth || renderWidth || 1;
  const height = box.height || element.offsetHeight || 1;
  return { width, height };
}

/** A one-page PDF W points wide, the picture at full width and its own proportions. */
export async function pictureToPdf(
  png: string,
  pageWidth: number,
  size: { width: number; height: number },
): Promise<Blob> {
  const { PDFDocument, rgb } = await import("pdf-lib");
  const pdf = await PDFDocument.create();
  const pageHeight = (size.height * pageWidth) / size.width;
  const page = pdf.addPage([pageWidth, pageHeight]);
  page.drawRectangle({ x: 0, y: 0, width: pageWidth, height: pageHeight, color: rgb(1, 1, 1) });
  const image = await pdf.embedPng(png);
  page.drawImage(image, { x: 0, y: 0, width: pageWidth, height: pageHeight });
  const bytes = await pdf.save();
  return new Blob([bytes as BlobPart], { type: "application/pdf" });
}

export interface CaptureOptions {
  pixelRatio?: number;
  /** The captured box in CSS pixels; the element's own size when absent. */
  width?: number;
  height?: number;
}

/** A white PNG of the element, drawn in the bundled ticket faces. */
export async function captureTicketPng(
  element: HTMLElement,
  { pixelRatio = 2, width, height }: CaptureOptions = {},
): Promise<string> {
  const [{ toPng }, { getTicketFontEmbedCSS }] = await Promise.all([
    import("html-to-image"),
    import("./ticketFonts"),
  ]);
  return toPng(element, {
    pixelRatio,
    width,
    height,
    backgroundColor: "#ffffff",
    cacheBust: true,
    // The host's web view cannot fetch its own scheme: the fonts come in as data URLs.
    fontEmbedCSS: await getTicketFontEmbedCSS(),
    style: { transform: "scale(1)", transformOrigin: "top left" },
  });
}

export interface OffscreenTicket {
  container: HTMLElement;
  /** Unmounts the ticket and removes every element made for it. */
  dispose: () => void;
}

/**
 * Mounts a ticket out of sight, laid out in the faces the capture embeds so the measured size
 * is the printed one. `host` builds the element the ticket mounts in (the container itself
 * when absent).
 */
export async function mountOffscreen(
  ticket: ReactElement,
  host?: (container: HTMLElement) => HTMLElement,
): Promise<OffscreenTicket> {
  const { ensureTicketFonts } = await import("./ticketFonts");
  await ensureTicketFonts();
  const container = document.createElement("div");
  container.style.position = "absolute";
  container.style.left = "-9999px";
  container.style.top = "-9999px";
  document.body.appendChild(container);
  const root = createRoot(host?.(container) ?? container);
  root.render(ticket);
  return {
    container,
    dispose: () => {
      root.unmount();
      container.remove();
    },
  };
}

/** Renders, captures and prints one image ticket; throws for the caller's fallback. */
export async function printImageTicket(
  request: ImageTicketRequest,
  printerName: string,
  silent: boolean,
): Promise<PrintResult> {
  console.log("[Printer] Detected Arabic content. Rendering high-fidelity image...");
  const logoUrl = request.ticketSettings.logoUrl;
  const settings: TicketSettings = logoUrl.startsWith("http")
    ? { ...request.ticketSettings, logoUrl: await inlineLogo(logoUrl) }
    : request.ticketSettings;
  const android = androidParams(request);
  const config = ticketConfig(request);
  const { renderWidth, pageWidth } = imagePaper(imagePaperType(request.type, config));
  console.log(
    `[QUENZO_PRINT] handleSmartPrint — Type: ${android.connection}, Addr: ${android.address}, Target: ${android.width}px`,
  );

  const Ticket = await ticketComponent(request);
  const { container, dispose } = await mountOffscreen(
    createElement(Ticket, {
      order: request.printed,
      settings,
      cashierName: request.userName,
      duplicateLabel: request.duplicateLabel,
      isDeletion: request.isDeletion,
      type: request.type,
      width: renderWidth,
      hideHeader: config.hideHeader,
      sortItemsByCategory: config.sortItemsByCategory,
      showCategoryTitle: config.showCategoryTitle,
      stationHeader: request.stationHeader || undefined,
    }),
  );
  let png: string;
  let size: { width: number; height: number };
  try {
    await waitForTicketReady(container, TICKET_SELECTOR);
    const element = container.querySelector<HTMLElement>(TICKET_SELECTOR);
    if (!element) throw new Error("Ticket element not found");
    size = measure(element, renderWidth);
    png = await thresholdPng(await captureTicketPng(element), PICTURE_THRESHOLD);
  } finally {
    dispose();
  }
  console.log(
    `[QUENZO_PRINT] handleSmartPrint — isAndroid: false, type: ${request.type}, addr: ${android.address}`,
  );
  const pdf = await pictureToPdf(png, pageWidth, size);
  return printBlob(pdf, printerName, silent);
}
