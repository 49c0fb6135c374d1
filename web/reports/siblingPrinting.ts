// The report-ticket renderer (`printReportTicket`, `ZReportTicket`, `maskZReport`) is built in
// web/printing/ on a branch of its own. Until it is merged this looks it up by name among the
// printing modules, so the reports work, print by ESC/POS and say so when the PDF way is absent.
// Once merged, import the three names directly and remove this file.
import type { ComponentType } from "react";
import { optionalExport } from "../shell/optionalExport";
import type { ReportTicketOrder } from "./reportTicketOrder";

const modules = import.meta.glob<Record<string, unknown>>([
  "../printing/*.ts",
  "../printing/*.tsx",
  "!../printing/*.test.*",
]);

const exported = <T>(name: string) => optionalExport<T>(modules, name);

export async function printReportTicket(order: ReportTicketOrder): Promise<void> {
  const print = await exported<(o: ReportTicketOrder) => Promise<void>>("printReportTicket");
  if (!print) throw new Error("The PDF report printer is not available on this terminal.");
  await print(order);
}

export interface ZReportTools {
  ZReportTicket: ComponentType<Record<string, unknown>>;
  maskZReport: (data: unknown, has: (permission: string) => boolean) => unknown;
}

export async function zReportTools(): Promise<ZReportTools | null> {
  const [ticket, mask] = await Promise.all([
    exported<ZReportTools["ZReportTicket"]>("ZReportTicket"),
    exported<ZReportTools["maskZReport"]>("maskZReport"),
  ]);
  return ticket && mask ? { ZReportTicket: ticket, maskZReport: mask } : null;
}
