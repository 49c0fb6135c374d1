// The account statement on the receipt printer, for customers and suppliers alike.
import { format } from "date-fns";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { Doc } from "../../printing/escposDoc";
import {
  deviceEscposSettings,
  resolveReportEscposTarget,
  type EscposTarget,
} from "../../printing/escposTransport";
import { normalizePrintConfigs, type PrintConfig } from "../../printing/printConfig";
import type { PrintResult } from "../../printing/printResult";
import { hasArabic, rasterCells } from "../../printing/raster";
import { centered, headerBlock } from "../../printing/ticketHelpers";
import { handleSmartStatementPrint } from "../../printing/statementPrint";
import type { StatementCustomer } from "./statementPdfs";
import { creditOf, debitOf, type LedgerTotals, type StatementView } from "./statementView";
import {
  reported,
  rule,
  section,
  send,
  ticketContextFor,
  twoCol,
  type PrintContext,
} from "./ticketKit";

export const STATEMENT_MAX_ROWS = 300;
const DATE_W = 8;
const AMOUNT_W = 8;
const BALANCE_W = 9;

export interface StatementTicketOptions {
  subjectName: string;
  generatedBy?: string;
  filtersLabel?: string;
}

/** Characters a statement line holds: the small font packs 9 dots a character, else 12. */
export function statementLineChars(widthPx: number, baseFontSize: number): number {
  const perChar = baseFontSize <= 10 ? 9 : 12;
  return Math.min(64, Math.max(24, Math.floor(widthPx / perChar)));
}

const cut = (text: string, width: number) => text.slice(0, Math.max(0, width));
const left = (text: string, width: number) => cut(text, width).padEnd(width);
const right = (text: string, width: number) => cut(text, width).padStart(width);
const plain = (value: number) => value.toFixed(2);
const shortDate = (date: Date) => format(date, "dd/MM/yy");

export function statementConfig(): PrintConfig {
  return normalizePrintConfigs(useSettingsStore.getState().printConfigs).statement;
}

/** The statement's bytes for one target; the statement configuration decides the layout. */
export async function buildStatementBytes(
  view: StatementView,
  target: EscposTarget,
  config: PrintConfig,
  options: StatementTicketOptions,
  pc: PrintContext,
): Promise<Uint8Array> {
  const { t, fmt } = pc;
  const small = Number(config.baseFontSize) <= 10;
  const line = statementLineChars(target.widthPx, Number(config.baseFontSize));
  const ctx = ticketContextFor(target, line, config);
  const doc = new Doc({ codepage: "cp858" });
  doc.init();
  if (small) doc.font(true);

  if (!config.hideHeader) {
    await headerBlock(doc, ctx);
    rule(doc, ctx);
  }
  await centered(doc, ctx, t("financial.statement.title", "STATEMENT"), {
    bold: true,
    big: true,
    fontPx: 30,
  });
  await centered(doc, ctx, options.subjectName, { bold: true });
  if (config.showPeriod !== false && view.period) {
    const period = `${t("financial.statement.period", "Period")}: ${shortDate(view.period.from)} - ${shortDate(view.period.to)}`;
    await centered(doc, ctx, period, { fontPx: 20 });
  }
  if (options.filtersLabel) await centered(doc, ctx, options.filtersLabel, { fontPx: 20 });
  await section(doc, ctx, t("financial.tabs.all_activity", "All Activity"));

  const arabic = hasArabic(options.subjectName) || view.rows.some((r) => hasArabic(r.description));
  const columnar = !arabic && line >= 44;
  const balanceW = config.showRunningBalance !== false ? BALANCE_W : 0;
  const descW = Math.max(6, line - DATE_W - 2 * AMOUNT_W - balanceW);

  if (columnar) {
    doc.bold(true);
    doc.ln(
      left(t("financial.statement.col_date", "Date"), DATE_W) +
        left(t("financial.statement.col_desc", "Description"), descW) +
        right(t("financial.statement.col_debit", "Debit"), AMOUNT_W) +
        right(t("financial.statement.col_credit", "Credit"), AMOUNT_W) +
        (balanceW ? right(t("financial.statement.col_balance", "Balance"), balanceW) : ""),
    );
    doc.bold(false);
    rule(doc, ctx);
  }
  if (view.openingBalance !== undefined) {
    const label = t("financial.statement.opening_balance", "Opening Balance");
    await twoCol(doc, ctx, label, fmt(view.openingBalance), true);
    if (columnar) rule(doc, ctx);
  }

  const spacing = Math.min(3, Math.max(0, Math.floor(Number(config.rowSpacing) || 0)));
  for (const row of view.rows.slice(0, STATEMENT_MAX_ROWS)) {
    const debit = debitOf(row);
    const credit = creditOf(row);
    const balance = row.balance ?? 0;
    const description = (row.status === "cancelled" ? "(X) " : "") + row.description;
    if (columnar) {
      doc.ln(
        left(shortDate(row.date), DATE_W) +
          left(description, descW) +
          right(debit > 0 ? plain(debit) : "", AMOUNT_W) +
          right(credit > 0 ? plain(credit) : "", AMOUNT_W) +
          (balanceW ? right(plain(balance), balanceW) : ""),
      );
    } else {
      if (arabic) {
        doc.push(
          await rasterCells(
            [
              { text: shortDate(row.date), x: 0.01, align: "left", maxW: 0.28 },
              { text: description, x: 0.99, align: "right", maxW: 0.7 },
            ],
            ctx.widthPx,
          ),
        );
      } else doc.ln(cut(`${shortDate(row.date)} ${description}`, line));
      const parts = [
        debit > 0 ? `${t("financial.statement.abbr_debit", "Dr")} ${plain(debit)}` : "",
        credit > 0 ? `${t("financial.statement.abbr_credit", "Cr")} ${plain(credit)}` : "",
        balanceW ? `${t("financial.statement.abbr_balance", "Bal")} ${plain(balance)}` : "",
      ].filter(Boolean);
      if (parts.length) doc.ln(right(parts.join("  "), line));
    }
    for (let i = 0; i < spacing; i++) doc.ln();
  }
  if (view.rows.length > STATEMENT_MAX_ROWS) {
    rule(doc, ctx);
    const shown = { shown: STATEMENT_MAX_ROWS, total: view.rows.length };
    await centered(
      doc,
      ctx,
      t("cash.print.truncated", "Showing first {{shown}} of {{total}}", shown),
      {
        fontPx: 20,
      },
    );
  }

  await section(doc, ctx, t("cash.summary.totals", "Totals"));
  await twoCol(
    doc,
    ctx,
    t("financial.stats_row.total_orders", "Total Charges"),
    fmt(view.totals.charges),
  );
  const paymentsLabel = t("financial.statement.total_payments", "Total Payments");
  await twoCol(doc, ctx, paymentsLabel, fmt(view.totals.payments));
  const outstanding = t("financial.statement.outstanding", "Outstanding Balance");
  await twoCol(doc, ctx, outstanding, fmt(view.totals.balance), true);
  await twoCol(doc, ctx, t("cash.summary.count", "Count"), String(view.rows.length));

  if (config.showFooter !== false) {
    doc.ln();
    rule(doc, ctx);
    if (config.footerMessage) await centered(doc, ctx, config.footerMessage, { fontPx: 20 });
    await centered(doc, ctx, new Date().toLocaleString(), { fontPx: 20 });
    const user = options.generatedBy || t("common.unknown", "Unknown");
    await centered(doc, ctx, `${t("common.user", "User")}: ${user}`, { fontPx: 20 });
  }
  doc.feed(3).cut();
  return doc.build();
}

function statementTarget(config: PrintConfig): EscposTarget | null {
  return resolveReportEscposTarget(deviceEscposSettings(), config.printerType);
}

export interface CustomerStatementContext extends PrintContext {
  customerName: string;
  generatedBy?: string;
  /** The system printer of the PDF route; the device's printer when absent. */
  printerName?: string | null;
}

/**
 * A customer's statement on the receipt printer, or the thermal PDF (a picture of it when
 * Arabic) without one. Answers how it printed; nothing when it failed before printing (the
 * "Error" toast says why).
 */
export async function printStatementTicket(
  customer: StatementCustomer,
  view: StatementView,
  ctx: CustomerStatementContext,
): Promise<PrintResult | null> {
  let answer: PrintResult | null = null;
  await reported(ctx, async () => {
    const config = statementConfig();
    const target = statementTarget(config);
    if (!target) {
      const ledger: LedgerTotals = {
        totalOrders: view.totals.charges,
        totalPaid: view.totals.payments,
        balance: view.totals.balance,
      };
      const rows = view.rows.slice(0, STATEMENT_MAX_ROWS);
      answer = await handleSmartStatementPrint(customer, rows, ledger, ctx.printerName);
      return;
    }
    const options = { subjectName: ctx.customerName, generatedBy: ctx.generatedBy };
    await send(await buildStatementBytes(view, target, config, options, ctx), target);
    answer = { ok: true, path: "escpos" };
  });
  return answer;
}

export interface SupplierStatementContext extends PrintContext {
  supplierName: string;
  generatedBy?: string;
  filtersLabel?: string;
  /** Runs when no ESC/POS printer serves statements. */
  fallback: () => void | Promise<void>;
}

/** A supplier's statement on the receipt printer, or the caller's fallback without one. */
export function printSupplierStatement(
  view: StatementView,
  ctx: SupplierStatementContext,
): Promise<void> {
  return reported(ctx, async () => {
    const config = statementConfig();
    const target = statementTarget(config);
    if (!target) {
      await ctx.fallback();
      return;
    }
    const options = {
      subjectName: ctx.supplierName,
      generatedBy: ctx.generatedBy,
      filtersLabel: ctx.filtersLabel,
    };
    await send(await buildStatementBytes(view, target, config, options, ctx), target);
  });
}
