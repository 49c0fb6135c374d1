import { addDays, endOfDay, format, parse, startOfDay } from "date-fns";
import type { DrawerOpenLog } from "../../pos/state/cashDrawerApi";
import { csvRow } from "../../format/csv";

export type AuditPeriod = "today" | "yesterday" | "7d" | "30d" | "custom";
export const AUDIT_PAGE_SIZE = 25;
export const AUDIT_EXPORT_CAP = 20_000;

/** A YYYY-MM-DD day read as a local day; the empty text is no day. */
const localDay = (day: string) => (day ? parse(day, "yyyy-MM-dd", new Date(0)) : undefined);

export const dayText = (date: Date) => format(date, "yyyy-MM-dd");

/** The period's bounds in local time, both included; a custom bound without its day is absent. */
export function periodBounds(
  period: AuditPeriod,
  custom: { from: string; to: string },
  now: Date = new Date(),
): { from?: Date; to?: Date } {
  const today = startOfDay(now);
  switch (period) {
    case "today":
      return { from: today, to: endOfDay(today) };
    case "yesterday":
      return { from: addDays(today, -1), to: endOfDay(addDays(today, -1)) };
    case "7d":
      return { from: addDays(today, -6), to: endOfDay(today) };
    case "30d":
      return { from: addDays(today, -29), to: endOfDay(today) };
    case "custom": {
      const from = localDay(custom.from);
      const to = localDay(custom.to);
      return { from: from && startOfDay(from), to: to && endOfDay(to) };
    }
  }
}

export type ResultTone = "success" | "pending" | "failure" | "neutral";

/** Each outcome code's label key, English text and colour. */
export const RESULTS: Record<string, { key: string; text: string; tone: ResultTone }> = {
  success: { key: "drawer_result_success", text: "Opened", tone: "success" },
  pending: { key: "drawer_result_pending", text: "Pending", tone: "pending" },
  hardware_error: {
    key: "drawer_result_hardware_error",
    text: "Hardware error",
    tone: "failure",
  },
  denied_pin: { key: "drawer_result_denied_pin", text: "Denied — wrong PIN", tone: "failure" },
  denied_permission: {
    key: "drawer_result_denied_permission",
    text: "Denied — no permission",
    tone: "failure",
  },
  denied_disabled: {
    key: "drawer_result_denied_disabled",
    text: "Denied — drawer off",
    tone: "neutral",
  },
};

/** A code the view does not know is shown grey, its underscores read as spaces. */
export function resultView(
  code: string,
  t: (key: string, fallback: string) => string,
): { label: string; tone: ResultTone } {
  const known = RESULTS[code];
  if (!known) return { label: code.replace(/_/g, " "), tone: "neutral" };
  return { label: t(known.key, known.text), tone: known.tone };
}

/** The register a row names: its name when the register is known, else the stored text. */
export function registerLabel(
  stored: string,
  registers: readonly { id: string; name: string }[],
): string {
  if (!stored) return "—";
  return registers.find((r) => r.id === stored)?.name || stored;
}

/** The export: a title row, then one row per record, every field quoted. */
export function drawerAuditCsv(
  items: readonly DrawerOpenLog[],
  titles: readonly string[],
  register: (stored: string) => string,
): string {
  const rows = items.map((log) =>
    csvRow([
      log.created?.toISOString() ?? "",
      log.userName,
      register(log.cashRegister),
      log.reason,
      log.result,
      log.errorMessage,
    ]),
  );
  return [csvRow(titles), ...rows].join("\n");
}

export const drawerAuditCsvName = (now: Date = new Date()) => `drawer-audit-${dayText(now)}.csv`;

/** Users whose name holds the trimmed search text, any case. */
export function matchingUsers<T extends { name: string }>(users: readonly T[], search: string) {
  const q = search.trim().toLowerCase();
  return q ? users.filter((u) => (u.name ?? "").toLowerCase().includes(q)) : [...users];
}
