// Prints a report on the receipt printer by ESC/POS, else through the PDF pipeline; it never
// throws to the page: a failure of both ends in a "Print" toast.
import {
  lineCharsForWidth,
  resolveReceiptEscposTarget,
  sendEscPos,
} from "../printing/escposTransport";
import type { EscposSettings } from "../printing/escposTransport";
import { useSettingsStore } from "../settings/useSettingsStore";
import { messageOf } from "../shell/errorMessage";
import { getTranslator, useLanguageStore } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";
import { buildReportTicketEscPos } from "./reportTicketEscPos";
import type { ReportTicketOrder } from "../printing/reportTicketOrder";
import { printReportTicket } from "../printing/reportTickets";

export type ReportLogPrefix = "[Reports]" | "[Closures]" | "[CashShift]";

const FAILURE_LOG: Record<ReportLogPrefix, string> = {
  "[Reports]": "[Reports] Report print failed:",
  "[Closures]": "[Closures] print failed:",
  "[CashShift]": "[CashShift] print failed:",
};

/** `picture`: the PDF pipeline's print of this report (the report pseudo-order's by default). */
export async function printReportWithFallback(
  order: ReportTicketOrder,
  prefix: ReportLogPrefix,
  picture: () => Promise<void> = () => printReportTicket(order),
): Promise<void> {
  const settings = useSettingsStore.getState();
  const target = resolveReceiptEscposTarget(settings as unknown as EscposSettings);
  const language = useLanguageStore.getState().language;
  const t = getTranslator(language);
  if (target) {
    try {
      const bytes = await buildReportTicketEscPos(order, {
        restaurantInfo: settings.restaurantInfo ?? {},
        currencySymbol: settings.currencySymbol || "$",
        currencyPosition: settings.currencyPosition,
        currencySpace: settings.currencySpace,
        t,
        language,
        widthPx: target.widthPx,
        lineChars: lineCharsForWidth(target.widthPx),
        showLogo: settings.invoiceSettings?.showLogo !== false,
      });
      await sendEscPos(bytes, target, {
        settings: {
          escposTimeoutMs: settings.escposTimeoutMs,
          escposRetries: settings.escposRetries,
        },
      });
      return;
    } catch (error) {
      console.error(`${prefix} Native ESC/POS failed — falling back to the PDF pipeline:`, error);
    }
  }
  try {
    await picture();
  } catch (error) {
    console.error(FAILURE_LOG[prefix], error);
    toastError(t("common.print", "Print"), messageOf(error));
  }
}
