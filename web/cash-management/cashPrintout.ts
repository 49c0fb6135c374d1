// The filtered movements of one register on the receipt printer.
import type { CashMovement, MovementsSummary } from "../cash/cashRegistersApi";
import { Doc, dottedRow } from "../printing/escposDoc";
import { lineCharsForWidth, type EscposTarget } from "../printing/escposTransport";
import { hasArabic, logoToEscposRaster, rasterLine, rasterTwoCol } from "../printing/raster";
import { isIncoming, operationLabel, type Translate } from "./cashPage";

export const PRINT_MAX_ROWS = 500;

export interface PrintoutInput {
  target: EscposTarget;
  restaurant: { name?: string; address?: string; phone?: string; logoUrl?: unknown };
  registerId: string;
  registerName: string;
  filterLabel: string;
  movements: readonly CashMovement[];
  summary: MovementsSummary;
  userName: string;
  t: Translate;
  fmt: (amount: unknown) => string;
  dateTime: (value: string) => string;
  now?: Date;
}

export async function buildCashPrintout(p: PrintoutInput): Promise<Uint8Array> {
  const width = p.target.widthPx;
  const chars = lineCharsForWidth(width);
  const doc = new Doc({ codepage: "cp858" });
  const rule = () => doc.ln("-".repeat(chars));
  const centred = async (text: string | undefined, fontPx: number, bold = false) => {
    if (!text) return;
    if (hasArabic(text)) doc.push(await rasterLine(text, width, { align: "center", bold, fontPx }));
    else doc.align(1).bold(bold).ln(text).bold(false).align(0);
  };
  const section = async (title: string) => {
    doc.ln();
    await centred(title, 26, true);
    rule();
  };
  const row = async (left: string, right: string, bold = false) => {
    if (hasArabic(left) || hasArabic(right))
      doc.push(await rasterTwoCol(right, left, width, { fontPx: 24, bold }));
    else
      doc
        .bold(bold)
        .ln(dottedRow(left, right, chars))
        .bold(false);
  };

  doc.init();
  if (typeof p.restaurant.logoUrl === "string" && p.restaurant.logoUrl) {
    const logo = await logoToEscposRaster(p.restaurant.logoUrl, width);
    if (logo) doc.align(1).push(logo).ln().align(0);
  }
  await centred(p.restaurant.name, 26, true);
  await centred(p.restaurant.address, 24);
  await centred(p.restaurant.phone, 24);
  rule();
  const title = p.t("cash.transactions.title", "Transactions");
  if (hasArabic(title) || hasArabic(p.registerName)) {
    doc.push(await rasterLine(title, width, { align: "center", bold: true, fontPx: 30 }));
    doc.push(await rasterLine(p.registerName, width, { align: "center", bold: true, fontPx: 24 }));
  } else {
    doc
      .align(1)
      .size(true)
      .bold(true)
      .ln(title)
      .size(false)
      .ln(p.registerName)
      .bold(false)
      .align(0);
  }
  await centred(p.filterLabel, 20);
  await section(title);
  for (const m of p.movements.slice(0, PRINT_MAX_ROWS)) {
    const sign = isIncoming(m, p.registerId) ? "+" : "-";
    await row(
      `${p.dateTime(m.createdAt)} ${operationLabel(m.operationType, p.t)}`,
      `${sign}${p.fmt(m.amount)}`,
    );
  }
  if (p.movements.length > PRINT_MAX_ROWS) {
    rule();
    const vars = { shown: PRINT_MAX_ROWS, total: p.movements.length };
    await centred(p.t("cash.print.truncated", "Showing first {{shown}} of {{total}}", vars), 20);
  }
  await section(p.t("cash.summary.totals", "Totals"));
  await row(p.t("cash.summary.total_in", "Total Income"), p.fmt(p.summary.totalIn), true);
  await row(p.t("cash.summary.total_out", "Total Outgo"), p.fmt(p.summary.totalOut), true);
  await row(p.t("reports.net_cash", "Net Cash"), p.fmt(p.summary.net), true);
  await row(p.t("cash.summary.count", "Count"), String(p.summary.count));
  doc.ln();
  rule();
  await centred((p.now ?? new Date()).toLocaleString(), 20);
  const user = p.userName || p.t("common.unknown", "Unknown");
  await centred(`${p.t("common.user", "User")}: ${user}`, 20);
  doc.feed(3).cut();
  return doc.build();
}
