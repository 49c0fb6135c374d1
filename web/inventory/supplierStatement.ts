// The supplier statement as an A4 sheet, printed when no statement printer is set up: drawn off
// screen, cut into PDF pages and sent through the host's print path like every other document.
// Every inserted text is escaped: names and references are typed by staff.
import { format } from "date-fns";
import { createElement } from "react";
import { recordDate } from "../shell/recordFields";
import { renderTicketToPagedPdf } from "../printing/pagedTicketPdf";
import { printBlob } from "../printing/printBlob";
import type { PrintResult } from "../printing/printResult";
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
    `<div dir="${page.rtl ? "rtl" : "ltr"}">` +
    `<h2>${escapeHtml(page.supplierName)} — ${escapeHtml(page.title)}</h2>` +
    (page.filters ? line(page.filters) : "") +
    line(page.user) +
    line(page.balance, true) +
    `<table border="1" cellspacing="0" cellpadding="4"><tr>${HEADERS.map((h) => `<th>${h}</th>`).join("")}</tr>${rows}</table>` +
    `</div>`
  );
}

const SHEET_ID = "supplier-statement-sheet";
// An A4 page's width at 96 pixels an inch, and in points.
const SHEET_WIDTH_PX = 794;
const SHEET_WIDTH_PT = 595;

/**
 * The statement on the statement printer (the device's printer when none is named): PDF pages
 * through `printBlob`, which answers whether it printed. No frame is ever printed: the host
 * would print the screen instead of the statement.
 */
export async function printStatementPage(
  page: StatementPage,
  printerName?: string | null,
): Promise<PrintResult> {
  const sheet = createElement("div", {
    id: SHEET_ID,
    style: {
      width: `${SHEET_WIDTH_PX}px`,
      padding: "32px",
      boxSizing: "border-box",
      background: "#fff",
      color: "#000",
      fontFamily: "sans-serif",
      fontSize: "12px",
    },
    dangerouslySetInnerHTML: { __html: statementHtml(page) },
  });
  const pdf = await renderTicketToPagedPdf(sheet, `#${SHEET_ID}`, SHEET_WIDTH_PX, SHEET_WIDTH_PT);
  return printBlob(pdf, printerName);
}
