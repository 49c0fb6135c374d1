// A customer statement printed without ESC/POS: Arabic statements as a picture of the thermal
// ticket, where Arabic shapes correctly, others as the thermal statement PDF.
import { createElement } from "react";
import {
  generateThermalStatementPDFBlob,
  statementRestaurant,
  type StatementCustomer,
  type StatementRestaurant,
} from "../customers/statements/statementPdfs";
import type { LedgerTotals, StatementRow } from "../customers/statements/statementView";
import { useSettingsStore } from "../settings/useSettingsStore";
import {
  captureTicketPng,
  measure,
  mountOffscreen,
  pictureToPdf,
  TICKET_SELECTOR,
} from "./imageTicket";
import { printBlob } from "./printBlob";
import type { PrintedOrder } from "./printedOrder";
import type { PrintResult } from "./printResult";
import { currentPrintUserName } from "./printUser";
import { hasArabic } from "./raster";
import { inlineLogo, waitForTicketReady } from "./ticketPicture";
import { buildTicketSettings } from "./ticketSettings";

const STATEMENT_TICKET_PX = 540;
const STATEMENT_PAGE_PT = 400;

/** Whether the statement needs the image route: Arabic in a text it prints. */
export function statementHasArabic(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  restaurant: StatementRestaurant,
): boolean {
  return (
    hasArabic(restaurant.name) ||
    hasArabic(customer.name) ||
    hasArabic(restaurant.invoiceSettings?.footerMessage) ||
    rows.some((row) => hasArabic(row.description))
  );
}

/** The statement as a report pseudo-order the thermal ticket draws. */
export function statementTicketOrder(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  now = new Date(),
): PrintedOrder {
  const charge = (row: StatementRow) => row.type === "order" || row.type === "merged";
  return {
    id: `stmt-${customer.id}-${now.getTime()}`,
    orderNumber: "FIN-STMT",
    orderType: "Customer Financials",
    status: "completed",
    timestamp: now.toISOString(),
    customer: null,
    customerName: customer.name,
    subtotal: totals.totalOrders,
    tax: 0,
    discount: totals.totalPaid,
    total: totals.balance,
    items: rows.map((row) => {
      const price = charge(row) ? row.amount : -row.amount;
      return {
        id: row.id,
        name: row.description,
        quantity: 1,
        basePrice: price,
        totalPrice: price,
        note: row.type === "payment" ? "Payment" : "",
      };
    }),
  } as PrintedOrder;
}

/** The statement drawn as a picture (Arabic shapes there), as a one-page PDF 400 points wide. */
async function statementImagePdf(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
): Promise<Blob> {
  const settings = buildTicketSettings();
  const ticketSettings = settings.logoUrl.startsWith("http")
    ? { ...settings, logoUrl: await inlineLogo(settings.logoUrl) }
    : settings;
  const { ThermalTicket } = await import("./ThermalTicket");
  const { container, dispose } = await mountOffscreen(
    createElement(ThermalTicket, {
      order: statementTicketOrder(customer, rows, totals),
      settings: ticketSettings,
      cashierName: currentPrintUserName(),
      type: "report",
      width: STATEMENT_TICKET_PX,
    }),
  );
  try {
    await waitForTicketReady(container, TICKET_SELECTOR);
    const element = container.querySelector<HTMLElement>(TICKET_SELECTOR);
    if (!element) throw new Error("Ticket element not found");
    const size = measure(element, STATEMENT_TICKET_PX);
    const png = await captureTicketPng(element, { pixelRatio: 1 });
    return await pictureToPdf(png, STATEMENT_PAGE_PT, size);
  } finally {
    dispose();
  }
}

/**
 * A customer statement without ESC/POS, on `printerName` (the device's printer when none is
 * named): Arabic statements as a picture of the thermal ticket, others as the thermal PDF.
 * Answers what `printBlob` answered; only the thermal PDF's own failures reach the caller.
 */
export async function handleSmartStatementPrint(
  customer: StatementCustomer,
  rows: readonly StatementRow[],
  totals: LedgerTotals,
  printerName?: string | null,
  silent = false,
): Promise<PrintResult> {
  const restaurant = statementRestaurant();
  const printer = printerName || useSettingsStore.getState().printerName || "";
  if (statementHasArabic(customer, rows, restaurant)) {
    console.log("[Printer] Detected Arabic content in statement. Rendering high-fidelity image...");
    try {
      return await printBlob(await statementImagePdf(customer, rows, totals), printer, silent);
    } catch (error) {
      console.error("[Printer] Arabic raster fallback failed for statement:", error);
    }
  }
  return printBlob(
    await generateThermalStatementPDFBlob(customer, rows, totals, restaurant),
    printer,
    silent,
  );
}
