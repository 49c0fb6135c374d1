// The order page's print history rows: who printed, where, which copy and what became of it.
import type { ReceiptPrint } from "../pos/payment/receiptPrintsApi";
import type { Translate } from "../i18n/translation";

const REASONS: Record<string, [string, string]> = {
  "render-failed": ["print.reason.render-failed", "Could not render"],
  "transport-failed": ["print.reason.transport-failed", "Printer unreachable"],
  unconfigured: ["print.reason.unconfigured", "No printer configured"],
  unconfirmed: ["print.reason.unconfirmed", "Sent, not confirmed"],
};

export interface PrintHistoryRow {
  who: string;
  terminal: string;
  /** The full terminal identity, for a tooltip. */
  terminalTitle: string;
  copy: string;
  items: string;
  showTotal: boolean;
  result: string;
  ok: boolean;
}

export function printHistoryRow(
  print: ReceiptPrint,
  thisTerminal: string,
  t: Translate,
): PrintHistoryRow {
  const terminal = !print.terminal
    ? "—"
    : print.terminal === thisTerminal
      ? t("audit.terminal.this_device", "This device")
      : t("audit.terminal.other", "Device {{id}}", { id: print.terminal.split("-")[0] });
  const reason = REASONS[print.reason];
  const result = print.ok
    ? t("print.history.ok", "Printed")
    : reason
      ? t(reason[0], reason[1])
      : print.reason || t("print_failed", "Print Failed");
  return {
    who: print.userName || "—",
    terminal,
    terminalTitle: print.terminal,
    copy: print.copies > 1 ? `${print.ordinal}×${print.copies}` : String(print.ordinal),
    items: print.itemCount > 0 ? String(print.itemCount) : "—",
    showTotal: print.itemCount > 0,
    result,
    ok: print.ok,
  };
}
