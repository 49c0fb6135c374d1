// The report-ticket renderer (`printReportTicket`, `ZReportTicket`, `maskZReport`) is built in
// web/printing/ on a branch of its own. Until it is merged this looks it up by name among the
// printing modules, so the reports work, print by ESC/POS and say so when the PDF way is absent.
// Once merged, import the three names directly and remove this file.
import type { ComponentType } from "react";
import type { ReportTicketOrder } from "./reportTicketOrder";

type PrintingModule = Record<string, unknown>;

const modules = import.meta.glob<PrintingModule>([
  "../printing/*.ts",
  "../printing/*.tsx",
  "!../printing/*.test.*",
]);

async function exported<T>(name: string): Promise<T | null> {
  for (const load of Object.values(modules)) {
    const found = (await load())[name];
    if (found) return found as T;
  }
  return null;
}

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
