// The supplier statement as an HTML page, printed from a hidden frame when no statement printer
// is set up. Every inserted text is escaped: names and references are typed by staff.
import { format } from "date-fns";
import { recordDate } from "../catalogue/recordFields";
import { escapeHtml, type LedgerEntry } from "./stockMath";

export interface StatementNames {
  user: (id: string) => string;
  register: (id: string) => string;
  method: (m: string) => string;
  kind: (e: LedgerEntry) => string;
  cancelled: string;
}

export interface StatementPage {
  rtl: boolean;
  supplierName: string;
  title: string;
  filters: { label: string; value: string } | null;
  user: { label: string; value: string };
  balance: { label: string; value: string };
  /** Oldest first. */
  entries: readonly LedgerEntry[];
  names: StatementNames;
}

const HEADERS = [
  "Date",
  "Reference",
  "User",
  "Cash Register",
  "Method",
  "Debit",
  "Credit",
  "Balance",
];

export function statementHtml(page: StatementPage): string {
  const { names } = page;
  const or = (text: string) => escapeHtml(text || "—");
  const rows = page.entries
    .map((e) => {
      const date = e.date ? format(recordDate(e.date)!, "yyyy-MM-dd") : "";
      const what =
        names.kind(e) +
        (e.reference ? ` — ${e.reference}` : "") +
        (e.cancelled ? ` (${names.cancelled})` : "");
      const cells = [
        escapeHtml(date),
        escapeHtml(what),
        or(names.user(e.userId)),
        or(names.register(e.registerId)),
        or(e.method ? names.method(e.method) : ""),
        e.debit ? e.debit.toFixed(2) : "",
        e.credit ? e.credit.toFixed(2) : "",
        e.balance.toFixed(2),
      ];
      return `<tr>${cells.map((c) => `<td>${c}</td>`).join("")}</tr>`;
    })
    .join("");
  const line = (l: { label: string; value: string }, bold = false) =>
    `<p>${escapeHtml(l.label)}: ${bold ? `<b>${escapeHtml(l.value)}</b>` : escapeHtml(l.value)}</p>`;
  return (
    `<!doctype html><html dir="${page.rtl ? "rtl" : "ltr"}"><head><meta charset="utf-8">` +
    `<title>${escapeHtml(page.supplierName)}</title></head><body>` +
    `<h2>${escapeHtml(page.supplierName)} — ${escapeHtml(page.title)}</h2>` +
    (page.filters ? line(page.filters) : "") +
    line(page.user) +
    line(page.balance, true) +
    `<table border="1" cellspacing="0" cellpadding="4"><tr>${HEADERS.map((h) => `<th>${h}</th>`).join("")}</tr>${rows}</table>` +
    `</body></html>`
  );
}

/** Prints a page from a hidden frame, removed a second later. */
export function printHtmlPage(html: string): void {
  const frame = document.createElement("iframe");
  frame.style.display = "none";
  document.body.appendChild(frame);
  frame.contentDocument?.write(html);
  frame.contentDocument?.close();
  frame.contentWindow?.print();
  setTimeout(() => frame.remove(), 1000);
}
