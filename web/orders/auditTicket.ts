// The order trail as an ESC/POS ticket: the restaurant's heading, the filter, at most 400
// entries and a footer that still counts all of them. Arabic text goes as raster lines.
import { Doc, dottedRow } from "../printing/escposDoc";
import { lineCharsForWidth } from "../printing/escposTransport";
import { hasArabic, logoToEscposRaster, rasterLine } from "../printing/raster";
import { wrapText } from "../printing/ticketHelpers";

export const AUDIT_TICKET_LIMIT = 400;

export interface AuditTicketRow {
  actionLabel: string;
  date: string;
  details: string[];
  actorName: string;
  financialDelta: number;
}

export interface AuditTicketOptions {
  restaurant: { name: string; address: string; phone: string; logoUrl: string };
  orderLabel: string;
  filterLabel: string;
  widthPx: number;
  userName: string;
  now: string;
  fmt: (amount: number) => string;
  texts: {
    title: string;
    orderId: string;
    empty: string;
    user: string;
    entries: string;
    commonUser: string;
    unknown: string;
    truncated: (shown: number, total: number) => string;
  };
}

type Align = "left" | "center" | "right";
const ALIGN: Record<Align, number> = { left: 0, center: 1, right: 2 };

async function line(
  doc: Doc,
  text: string,
  width: number,
  o: { align: Align; bold?: boolean; px: number; rasterAlign?: Align; double?: boolean },
) {
  if (hasArabic(text)) {
    doc.push(
      await rasterLine(text, width, {
        align: o.rasterAlign ?? o.align,
        bold: o.bold,
        fontPx: o.px,
      }),
    );
    return;
  }
  doc.align(ALIGN[o.align]).bold(Boolean(o.bold));
  if (o.double) doc.size(true);
  doc.ln(text);
  if (o.double) doc.size(false);
  doc.bold(false).align(0);
}

const centred = async (doc: Doc, text: string, width: number, px: number, bold = false) => {
  if (text) await line(doc, text, width, { align: "center", bold, px });
};

export async function buildAuditTicket(
  rows: readonly AuditTicketRow[],
  o: AuditTicketOptions,
): Promise<Uint8Array> {
  const width = o.widthPx;
  const chars = lineCharsForWidth(width);
  const rule = "-".repeat(chars);
  const doc = new Doc({ codepage: "cp858" });
  doc.init();
  const logo = o.restaurant.logoUrl ? await logoToEscposRaster(o.restaurant.logoUrl, width) : null;
  if (logo) doc.align(1).push(logo).raw(10).align(0);
  await centred(doc, o.restaurant.name, width, 26, true);
  await centred(doc, o.restaurant.address, width, 20);
  await centred(doc, o.restaurant.phone, width, 20);
  doc.ln(rule);
  await line(doc, o.texts.title, width, { align: "center", bold: true, px: 30, double: true });
  await centred(doc, `${o.texts.orderId} #${o.orderLabel}`, width, 22, true);
  await centred(doc, o.filterLabel, width, 20);
  doc.feed(1);
  await centred(doc, o.texts.title, width, 26, true);
  doc.ln(rule);
  const shown = rows.slice(0, AUDIT_TICKET_LIMIT);
  if (shown.length === 0) await centred(doc, o.texts.empty, width, 20);
  for (const [i, row] of shown.entries()) {
    if (hasArabic(row.actionLabel) || hasArabic(row.date))
      await line(doc, `${row.actionLabel}  ${row.date}`, width, {
        align: "right",
        bold: true,
        px: 24,
      });
    else
      doc
        .bold(true)
        .ln(dottedRow(row.actionLabel, row.date, chars))
        .bold(false);
    for (const detail of row.details)
      for (const part of wrapText(detail, chars))
        await line(doc, part, width, { align: "left", px: 22, rasterAlign: "right" });
    const tail = [
      row.actorName ? `${o.texts.user}: ${row.actorName}` : "",
      row.financialDelta ? `${row.financialDelta > 0 ? "+" : ""}${o.fmt(row.financialDelta)}` : "",
    ]
      .filter(Boolean)
      .join("  ·  ");
    if (tail) await line(doc, tail, width, { align: "left", px: 20, rasterAlign: "right" });
    if (i < shown.length - 1) doc.ln("- ".repeat(Math.floor(chars / 2)));
  }
  if (rows.length > AUDIT_TICKET_LIMIT) {
    doc.ln(rule);
    await centred(doc, o.texts.truncated(AUDIT_TICKET_LIMIT, rows.length), width, 20);
  }
  doc.feed(1);
  doc.ln(rule);
  await centred(doc, `${o.texts.entries}: ${rows.length}`, width, 20);
  await centred(doc, o.now, width, 20);
  await centred(doc, `${o.texts.commonUser}: ${o.userName || o.texts.unknown}`, width, 20);
  doc.feed(3).cut();
  return doc.build();
}
