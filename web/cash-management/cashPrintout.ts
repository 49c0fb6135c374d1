// The filtered movements of one register on the receipt printer.
import type { CashMovement, MovementsSummary } from "../cash/cashRegistersApi";
import { rule, section, ticketContextFor, twoCol } from "../customers/statements/ticketKit";
import { Doc } from "../printing/escposDoc";
import { lineCharsForWidth, type EscposTarget } from "../printing/escposTransport";
import { hasArabic, logoToEscposRaster, rasterLine } from "../printing/raster";
import { centered } from "../printing/ticketHelpers";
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
  const ctx = ticketContextFor(p.target, lineCharsForWidth(width));
  const doc = new Doc({ codepage: "cp858" });

  doc.init();
  if (typeof p.restaurant.logoUrl === "string" && p.restaurant.logoUrl) {
    const logo = await logoToEscposRaster(p.restaurant.logoUrl, width);
    if (logo) doc.align(1).push(logo).ln().align(0);
  }
  await centered(doc, ctx, p.restaurant.name, { bold: true, fontPx: 26 });
  await centered(doc, ctx, p.restaurant.address);
  await centered(doc, ctx, p.restaurant.phone);
  rule(doc, ctx);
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
  await centered(doc, ctx, p.filterLabel, { fontPx: 20 });
  await section(doc, ctx, title);
  for (const m of p.movements.slice(0, PRINT_MAX_ROWS)) {
    const sign = isIncoming(m, p.registerId) ? "+" : "-";
    const label = `${p.dateTime(m.createdAt)} ${operationLabel(m.operationType, p.t)}`;
    await twoCol(doc, ctx, label, `${sign}${p.fmt(m.amount)}`);
  }
  if (p.movements.length > PRINT_MAX_ROWS) {
    rule(doc, ctx);
    const vars = { shown: PRINT_MAX_ROWS, total: p.movements.length };
    const line = p.t("cash.print.truncated", "Showing first {{shown}} of {{total}}", vars);
    await centered(doc, ctx, line, { fontPx: 20 });
  }
  await section(doc, ctx, p.t("cash.summary.totals", "Totals"));
  await twoCol(
    doc,
    ctx,
    p.t("cash.summary.total_in", "Total Income"),
    p.fmt(p.summary.totalIn),
    true,
  );
  await twoCol(
    doc,
    ctx,
    p.t("cash.summary.total_out", "Total Outgo"),
    p.fmt(p.summary.totalOut),
    true,
  );
  await twoCol(doc, ctx, p.t("reports.net_cash", "Net Cash"), p.fmt(p.summary.net), true);
  await twoCol(doc, ctx, p.t("cash.summary.count", "Count"), String(p.summary.count));
  doc.ln();
  rule(doc, ctx);
  await centered(doc, ctx, p.dateTime((p.now ?? new Date()).toISOString()), { fontPx: 20 });
  const user = p.userName || p.t("common.unknown", "Unknown");
  await centered(doc, ctx, `${p.t("common.user", "User")}: ${user}`, { fontPx: 20 });
  doc.feed(3).cut();
  return doc.build();
}
