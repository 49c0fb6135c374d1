// An order's receipt drawn in the window, from the same preparation and ticket component the
// image print captures, so what the screen shows is what the printer gets.
import { useEffect, useState } from "react";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useLanguageStore } from "../i18n/translation";
import { ArabicReceiptTicket } from "./ArabicReceiptTicket";
import { preparePrintedOrder, type PrintableOrder, type PrintedOrder } from "./printedOrder";
import { printUserName, scriptTests } from "./smartPrint";
import { ThermalTicket } from "./ThermalTicket";
import { buildTicketSettings } from "./ticketSettings";

export const RECEIPT_VIEW_WIDTH = 300;

/** The order's receipt, made again when the order or the receipt settings change. */
export function ReceiptView({ order }: { order: PrintableOrder }) {
  const state = useSettingsStore();
  const language = useLanguageStore((s) => s.language);
  const [printed, setPrinted] = useState<PrintedOrder | null>(null);

  useEffect(() => {
    let live = true;
    preparePrintedOrder(order, "receipt").then(
      (p) => live && setPrinted(p),
      (error) => {
        console.warn("[Printer] receipt view failed:", error);
        if (live) setPrinted(null);
      },
    );
    return () => {
      live = false;
    };
  }, [order]);

  if (!printed) return null;
  const settings = buildTicketSettings(state);
  const { arabicLayout } = scriptTests(printed, "receipt", settings, language);
  const props = {
    order: printed,
    settings,
    cashierName: printUserName(printed, undefined),
    width: RECEIPT_VIEW_WIDTH,
  };
  return (
    <div className="w-fit overflow-hidden rounded-md border bg-white" data-testid="receipt-view">
      {arabicLayout ? (
        <ArabicReceiptTicket {...props} />
      ) : (
        <ThermalTicket {...props} type="receipt" />
      )}
    </div>
  );
}
