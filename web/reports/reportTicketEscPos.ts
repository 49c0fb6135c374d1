// The ESC/POS bytes of a report pseudo-order: a value column of money, notes or counts, section
// headers in reverse video, and Arabic lines drawn as pictures since the code page lacks them.
import { Doc, dottedRow } from "../printing/escposDoc";
import { hasArabic, logoToEscposRaster, rasterLine, rasterTwoCol } from "../printing/raster";
import { wrapText } from "../printing/ticketHelpers";
import type { Translate } from "../i18n/translation";
import { format } from "date-fns";
import {
  ESCPOS_DETAIL,
  isHeader,
  reportLineTexts,
  reportTitle,
  type ReportTicketOrder,
} from "../printing/reportTicketOrder";

export interface ReportTicketOptions {
  restaurantInfo: { name?: string; address?: string; phone?: string; logoUrl?: string };
  currencySymbol: string;
  currencyPosition?: string;
  currencySpace?: boolean;
  t: Translate;
  language: string;
  widthPx: number;
  lineChars: number;
  showLogo: boolean;
}

/** Every hyphen removed, upper-cased, cut to the line and centred (the odd blank on the right). */
export function headerText(name: string, width: number): string {
  const text = name.replace(/-/g, "").trim().toUpperCase().slice(0, width);
  const left = Math.floor((width - text.length) / 2);
  return " ".repeat(left) + text + " ".repeat(width - text.length - left);
}

export async function buildReportTicketEscPos(
  order: ReportTicketOrder,
  o: ReportTicketOptions,
): Promise<Uint8Array> {
  const c = o.lineChars;
  const W = o.widthPx;
  const doc = new Doc({ codepage: "cp858" });
  const sep = () => doc.ln("-".repeat(c));
  const centred = async (text: string | undefined, px: number, bold = false) => {
    if (!text) return;
    if (hasArabic(text)) doc.push(await rasterLine(text, W, { align: "center", bold, fontPx: px }));
    else doc.align(1).bold(bold).ln(text).bold(false).align(0);
  };
  const twoCol = async (label: string, value: string) => {
    if (hasArabic(label) || hasArabic(value))
      doc.push(await rasterTwoCol(value, label, W, { fontPx: 22 }));
    else doc.ln(dottedRow(label, value, c));
  };

  doc.init();
  if (o.showLogo && o.restaurantInfo.logoUrl) {
    const logo = await logoToEscposRaster(o.restaurantInfo.logoUrl, W);
    if (logo) doc.align(1).push(logo).raw(10).align(0);
  }
  await centred(o.restaurantInfo.name, 28, true);
  await centred(o.restaurantInfo.address, 24);
  if (o.restaurantInfo.phone) await centred(`Tel: ${o.restaurantInfo.phone}`, 24);
  sep();
  await centred(reportTitle(order, o.t("zreport.title_z", "Z REPORT")), 28, true);
  sep();
  const printed = order.timestamp instanceof Date ? order.timestamp : new Date();
  await twoCol(o.t("zreport.printed", "Printed"), format(printed, "dd/MM/yy HH:mm"));
  await twoCol(o.t("common.user", "User"), order.cashierName || o.t("common.unknown", "Unknown"));

  for (const line of order.items) {
    if (line.isNote) {
      const note = line.note ?? "";
      if (!note) continue;
      if (hasArabic(note)) doc.push(await rasterLine(note, W, { fontPx: 18 }));
      else {
        doc.font(true).align(1);
        for (const piece of wrapText(note, c)) doc.ln(piece);
        doc.font(false).align(0);
      }
      continue;
    }
    if (isHeader(line)) {
      doc.ln("");
      const text = line.name.replace(/-/g, "").trim();
      if (hasArabic(text)) doc.push(await rasterLine(text, W, { bold: true, fontPx: 26 }));
      else doc.bold(true).reverse(true).ln(headerText(line.name, c)).reverse(false).bold(false);
      continue;
    }
    const { value, detail } = reportLineTexts(line, o, ESCPOS_DETAIL);
    if (hasArabic(line.name) || hasArabic(value) || hasArabic(detail)) {
      const special = Boolean(line.isSpecial);
      doc.push(
        await rasterTwoCol(value, line.name, W, { fontPx: special ? 30 : 24, bold: special }),
      );
      if (detail)
        doc.push(
          await rasterLine(detail, W, { fontPx: 20, align: hasArabic(detail) ? "right" : "left" }),
        );
      continue;
    }
    // The code page has no bullet: the mask prints as stars rather than question marks.
    const shown = value.replace(/•/g, "*");
    doc.bold(Boolean(line.isSpecial));
    if (line.isSpecial) {
      doc.size(true).ln(shown ? dottedRow(line.name, shown, Math.floor(c / 2)) : line.name);
      doc.size(false);
    } else {
      doc.ln(shown ? dottedRow(line.name, shown, c) : line.name);
    }
    doc.bold(false);
    if (detail) doc.ln(`  ${detail}`);
  }
  sep();
  await centred(o.t("zreport.end_of_report", "End of Report"), 22, true);
  doc.feed(3).cut();
  return doc.build();
}
