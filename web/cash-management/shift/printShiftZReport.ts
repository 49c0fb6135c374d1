import type { ShiftSnapshot } from "../../cash/cashSessionsApi";
import { printZReportTicket } from "../../printing/reportTickets";
import { buildTicketSettings } from "../../printing/ticketSettings";
import { maskZReport } from "../../printing/zReport";
import { printReportWithFallback } from "../../reports/printReportWithFallback";
import { useUserStore } from "../../shell/access/userStore";
import { getTranslator, useLanguageStore } from "../../i18n/translation";
import { shiftZReport, shiftZTicketOrder } from "./shiftZReport";

/**
 * The closed shift's Z ticket for a reader who may print it: as text on the receipt printer,
 * else, or when that fails, as the picture ticket through the PDF pipeline.
 */
export async function printShiftZReport(snapshot: ShiftSnapshot): Promise<void> {
  const { hasPermission } = useUserStore.getState();
  if (!hasPermission("reports.z_report.print")) return;
  const data = shiftZReport(snapshot);
  const t = getTranslator(useLanguageStore.getState().language);
  const masked = maskZReport(data, (id) => hasPermission(id));
  await printReportWithFallback(shiftZTicketOrder(masked, snapshot, t), "[CashShift]", () =>
    printZReportTicket({ ...data, cashierName: snapshot.closedBy }, buildTicketSettings()),
  );
}
