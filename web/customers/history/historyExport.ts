// The history shown on the page as a CSV file.
import { format } from "date-fns";
import { csvRow } from "../../format/csv";
import { feedOrder, type ActivityItem, type HistoryTab } from "./activityFeed";

export const EXPORT_PAGE = 200;
export const EXPORT_LIMIT = 20_000;

export interface ExportSource {
  fetchPage: (
    page: number,
    perPage: number,
  ) => Promise<{ items: ActivityItem[]; totalItems: number }>;
}

export async function collectForExport(
  sources: readonly ExportSource[],
): Promise<{ items: ActivityItem[]; truncated: boolean }> {
  const all: ActivityItem[] = [];
  let truncated = false;
  for (const source of sources) {
    let got = 0;
    for (let page = 1; ; page++) {
      const answer = await source.fetchPage(page, EXPORT_PAGE);
      all.push(...answer.items);
      got += answer.items.length;
      if (all.length >= EXPORT_LIMIT) {
        truncated = true;
        break;
      }
      if (answer.items.length < EXPORT_PAGE || got >= answer.totalItems) break;
    }
    if (truncated) break;
  }
  return { items: all.sort(feedOrder).slice(0, EXPORT_LIMIT), truncated };
}

type Raw = Record<string, unknown>;
const text = (v: unknown) => (v === undefined || v === null ? "" : String(v));

export function historyCsv(tab: HistoryTab, items: readonly ActivityItem[]): string {
  const stamp = (i: ActivityItem) => [format(i.date, "yyyy-MM-dd"), format(i.date, "HH:mm")];
  const lines: string[] = [];
  if (tab === "payments") {
    lines.push(csvRow(["Date", "Time", "Kind", "Order #", "Notes", "Status", "Method", "Amount"]));
    for (const i of items) {
      const r = i.raw as Raw;
      lines.push(
        i.kind === "order"
          ? csvRow([
              ...stamp(i),
              "order",
              r.orderNumber,
              "",
              r.paymentStatus,
              r.paymentMethod,
              r.total,
            ])
          : csvRow([...stamp(i), "payment", "", r.notes, r.status, r.method, r.amount]),
      );
    }
  } else if (tab === "loyalty") {
    lines.push(
      csvRow(["Date", "Time", "Type", "Points", "Balance After", "Reason", "Order Id", "User"]),
    );
    for (const i of items) {
      const r = i.raw as Raw;
      lines.push(
        csvRow([...stamp(i), r.type, r.points, r.balanceAfter, r.reason, r.orderId, r.userName]),
      );
    }
  } else {
    lines.push(csvRow(["Date", "Time", "Kind", "Reference", "Status", "Amount", "Points"]));
    for (const i of items) {
      const r = i.raw as Raw;
      if (i.kind === "order")
        lines.push(
          csvRow([...stamp(i), "order", `#${text(r.orderNumber)}`, r.paymentStatus, r.total, ""]),
        );
      else if (i.kind === "payment")
        lines.push(csvRow([...stamp(i), "payment", r.method, r.status, r.amount, ""]));
      else lines.push(csvRow([...stamp(i), "loyalty", r.type, "", "", r.points]));
    }
  }
  return lines.join("\n");
}

export function historyCsvName(tab: HistoryTab, customerName: string, now = new Date()): string {
  const name = customerName.replace(/[^A-Za-z0-9]+/g, "-").replace(/^-+|-+$/g, "");
  return `financial-${tab}-${name}-${format(now, "yyyyMMdd")}.csv`;
}
