// Orders to PDF blobs (the last stage of printing, the print view and previews) and blobs to
// downloaded files.
import { createElement } from "react";
import { pdf, type DocumentProps } from "@react-pdf/renderer";
import type { ReactElement } from "react";
import { text } from "../shell/recordFields";
import { useSettingsStore } from "../settings/useSettingsStore";
import { DocumentRenderer } from "./DocumentRenderer";
import type { DocumentData, DocumentSettings, DocumentType } from "./documentLayout";
import { registerPdfArabicFont } from "./pdfFonts";
import { normalizePrintConfigs, type PrintConfig } from "./printConfig";
import {
  loyaltyTicketFields,
  lookupKioskNumber,
  resolveTicketCustomer,
  withRealCustomerBalance,
  type PrintableOrder,
} from "./printedOrder";
import { resolvePrintUserName } from "./printUser";

export interface DocumentPdfOptions {
  /** The caller already resolved the customer and its balance (the print pipeline does). */
  customerBalanceResolved?: boolean;
  duplicateLabel?: string;
}

/** Renders a document element to a PDF blob, with the Arabic fallback face registered. */
export async function renderPdfBlob(element: ReactElement): Promise<Blob> {
  await registerPdfArabicFont();
  return pdf(element as ReactElement<DocumentProps>).toBlob();
}

function printUserName(name: unknown, updatedBy: unknown): string {
  return resolvePrintUserName({
    name: typeof name === "string" ? name : "",
    updatedBy: typeof updatedBy === "string" ? updatedBy : "",
  });
}

export async function generateDocumentPDFBlob(
  order: PrintableOrder,
  type: Exclude<DocumentType, "kitchen"> = "receipt",
  settings: DocumentSettings = {},
  cashierName?: string,
  options: DocumentPdfOptions = {},
): Promise<Blob> {
  const device = useSettingsStore.getState();
  const configs = normalizePrintConfigs(device.printConfigs);
  const config = type === "report" ? configs.zreport : configs[type];

  let customer = order.customer ?? null;
  if (!options.customerBalanceResolved) {
    const resolved = { ...order, customer: resolveTicketCustomer(order) };
    customer = (await withRealCustomerBalance(resolved, type)).customer ?? null;
  }
  const withCustomer = { ...order, customer };
  const kioskOrderNumber = order.kioskOrderNumber || (await lookupKioskNumber(order)) || "";
  const data: DocumentData = {
    ...withCustomer,
    customerName: customer?.name || order.customerName || "",
    kioskOrderNumber,
    cashierName: printUserName(
      cashierName || text(order.waiterName) || text(order.createdBy),
      order.updatedBy,
    ),
    duplicateLabel: options.duplicateLabel,
    ...loyaltyTicketFields(withCustomer, type),
  };
  const merged: DocumentSettings = { globalFontScale: device.globalFontScale, ...settings };
  return renderPdfBlob(createElement(DocumentRenderer, { config, type, data, settings: merged }));
}

/** The routing's station line travels as the kitchen configuration's business name. */
export function kitchenStationHeader(configOverride?: Partial<PrintConfig> | null): string {
  const name = configOverride?.businessName;
  return typeof name === "string" ? name.trim() : "";
}

export async function generateKitchenPDFBlob(
  order: PrintableOrder,
  cashierName?: string,
  configOverride?: Partial<PrintConfig> | null,
  isDeletion = false,
): Promise<Blob> {
  const device = useSettingsStore.getState();
  const config = { ...normalizePrintConfigs(device.printConfigs).kitchen, ...configOverride };
  const kioskOrderNumber = order.kioskOrderNumber || (await lookupKioskNumber(order)) || "";
  const data: DocumentData = {
    ...order,
    kioskOrderNumber,
    cashierName: cashierName || text(order.waiterName) || text(order.createdBy),
    isDeletion,
  };
  const info = device.restaurantInfo;
  const settings: DocumentSettings = {
    globalFontScale: device.kitchenFontScale,
    name: info?.name ?? "",
    address: info?.address ?? "",
    phone: info?.phone ?? "",
    logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : "",
    currencySymbol: device.currencySymbol,
    currencyPosition: device.currencyPosition,
    currencySpace: device.currencySpace,
    invoiceSettings: device.invoiceSettings,
    printKitchenTicketWithPrices: device.printKitchenTicketWithPrices,
  };
  return renderPdfBlob(
    createElement(DocumentRenderer, {
      config,
      type: "kitchen",
      data,
      settings,
      stationHeader: kitchenStationHeader(configOverride),
    }),
  );
}

/** Saves a blob under a file name through the browser's download. */
export function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  setTimeout(() => {
    link.remove();
    URL.revokeObjectURL(url);
  }, 100);
}
