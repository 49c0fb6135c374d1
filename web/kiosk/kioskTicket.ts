// The ticket a guest takes to the counter: the kiosk number, the lines and figures the kiosk
// stored, and the QR code the till scans.
import type { KioskOrder } from "../pos/state/kioskOrdersApi";
import { computeOrderTotals } from "../pos/orders/orderTotals";
import type { PrintableOrder } from "../printing/printedOrder";
import { useSettingsStore } from "../settings/useSettingsStore";
import { buildKioskApprovalRef } from "./approvalRef";
import { generateQrPngDataUrl } from "./qrPng";

/** The figures to print: the stored ones, or for an older record the lines' own with the tax. */
export function ticketFigures(record: KioskOrder): {
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
} {
  if (record.subtotal !== null)
    return {
      subtotal: record.subtotal,
      discount: record.discount ?? 0,
      tax: record.tax ?? 0,
      total: record.total,
    };
  const invoice = useSettingsStore.getState().invoiceSettings;
  const totals = computeOrderTotals({
    lines: record.items.map((l) => ({ total: Number(l.totalPrice) || 0 })),
    tax: { rate: Number(invoice?.taxRate) || 0, enabled: invoice?.showTax === true },
  });
  return { subtotal: totals.subtotal, discount: 0, tax: totals.tax, total: totals.total };
}

export async function kioskTicketOrder(record: KioskOrder): Promise<PrintableOrder> {
  const qrCodeDataUrl = await generateQrPngDataUrl(buildKioskApprovalRef(record.id));
  return {
    id: record.id,
    orderNumber: record.kioskOrderNumber,
    kioskOrderNumber: record.kioskOrderNumber,
    sourceType: "KIOSK",
    orderType: record.orderType,
    items: record.items,
    note: record.note,
    timestamp: record.timestamp ?? new Date(),
    ...ticketFigures(record),
    qrCodeDataUrl,
    qrCaption: record.kioskOrderNumber,
  };
}

/**
 * Prints the guest's ticket. Always silently: a guest can do nothing about a printer, so a
 * failed print is logged for staff and never shown; the order is pending at the till anyway.
 */
export async function printKioskTicket(record: KioskOrder): Promise<unknown> {
  const kiosk = useSettingsStore.getState().kiosk;
  const { handleSmartPrint } = await import("../printing/smartPrint");
  const result = await handleSmartPrint(
    await kioskTicketOrder(record),
    "receipt",
    undefined,
    undefined,
    false,
    kiosk?.printerName || undefined,
    null,
    true,
  );
  if (!result.ok)
    console.warn(
      `[Kiosk] Ticket of ${record.kioskOrderNumber} not printed (${result.path}: ${result.reason ?? "unknown"})`,
    );
  return result;
}
