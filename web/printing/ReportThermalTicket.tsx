// Any report pseudo-order (sales report, closure reprint) as a captured ticket: section bands
// and label-and-value rows, each with its quantity and unit price below it.
import type { Translate } from "../shell/i18n";
import { hasArabic } from "../shell/textScript";
import type { PrintableOrder, PrintItem } from "./printedOrder";
import {
  EndOfReport,
  REPORT_DATE_PATTERN,
  scaledPx,
  SectionBand,
  ReportHeader,
  TitleBox,
  ValueRow,
  type ReportTicketSettings,
} from "./reportTicketParts";
import { moneyText } from "./ticketFigures";
import { Ltr, TicketRoot } from "./ticketParts";
import { asText, fixedDateTime } from "./ticketText";

export const REPORT_TICKET_ID = "report-thermal-ticket";

/** The report screens' pseudo-order: rows named "---…" are section headers. */
export interface ReportTicketOrder extends PrintableOrder {
  items: PrintItem[];
  cashierName?: string;
}

export interface ReportThermalTicketProps {
  order: ReportTicketOrder;
  settings: ReportTicketSettings;
  t: Translate;
  language: string;
  width?: number;
}

const DETAIL_SEPARATOR = "   \u00b7   ";

export const isReportSection = (item: PrintItem): boolean =>
  asText(item.name).trim().startsWith("---");

const present = (value: unknown): boolean => value != null && value !== "";

/** The quantity when it is a number; null for an absent, blank or non-numeric one. */
function quantityOf(item: PrintItem): number | null {
  if (!present(item.quantity)) return null;
  const n = Number(item.quantity);
  return Number.isFinite(n) ? n : null;
}

/** The row's value and the detail line below it. */
export function reportRowTexts(item: PrintItem, symbol: string): { value: string; detail: string } {
  const quantity = quantityOf(item);
  const note = asText(item.note);
  let value = "";
  let noteIsValue = false;
  if (item.totalPrice != null) value = moneyText(item.totalPrice, symbol);
  else if (note) {
    value = note;
    noteIsValue = true;
  } else if (quantity !== null) value = String(quantity);

  const parts: string[] = [];
  if (quantity !== null && present(item.basePrice)) {
    parts.push(`${quantity} \u00d7 ${moneyText(item.basePrice, symbol)}`);
  } else if (quantity !== null && item.totalPrice != null) {
    parts.push(`\u00d7 ${quantity}`);
  }
  if (note && !noteIsValue) parts.push(note);
  return { value, detail: parts.join(DETAIL_SEPARATOR) };
}

export function isRightToLeftReport(
  order: ReportTicketOrder,
  settings: ReportTicketSettings,
  language: string,
): boolean {
  return (
    language === "ar" ||
    [settings.name, settings.address, order.cashierName, order.reportTitle].some((text) =>
      hasArabic(asText(text)),
    ) ||
    order.items.some((item) => hasArabic(asText(item.name)) || hasArabic(asText(item.note)))
  );
}

export function reportTitleOf(order: ReportTicketOrder, t: Translate): string {
  const orderType = asText(order.orderType);
  return (
    asText(order.reportTitle) ||
    (orderType !== "report" ? orderType : "") ||
    asText(order.orderNumber) ||
    t("zreport.title_z", "REPORT")
  );
}

export function ReportThermalTicket({
  order,
  settings,
  t,
  language,
  width = 540,
}: ReportThermalTicketProps) {
  const rtl = isRightToLeftReport(order, settings, language);
  const px = scaledPx(settings);
  const symbol = settings.currencySymbol ?? "";

  return (
    <TicketRoot id={REPORT_TICKET_ID} rtl={rtl} width={width}>
      <ReportHeader settings={settings} width={width} px={px} />
      <TitleBox px={px}>{reportTitleOf(order, t)}</TitleBox>
      <ValueRow
        label={t("zreport.printed", "Printed")}
        value={fixedDateTime(order.timestamp || new Date(), REPORT_DATE_PATTERN)}
        px={px}
      />
      <ValueRow
        label={t("common.user", "User")}
        value={order.cashierName || t("common.unknown", "Unknown")}
        px={px}
      />
      {order.items.map((item, i) => {
        const separator = i > 0 && (
          <div style={{ borderTop: "1px dashed #bbb", margin: "4px 0" }} />
        );
        if (isReportSection(item)) {
          return (
            <div key={i}>
              {separator}
              <SectionBand px={px}>{asText(item.name).replace(/-/g, "").trim()}</SectionBand>
            </div>
          );
        }
        const { value, detail } = reportRowTexts(item, symbol);
        return (
          <div key={i}>
            {separator}
            <ValueRow
              label={asText(item.name)}
              value={value}
              px={px}
              size={item.isSpecial ? 24 : 20}
              bold={item.isSpecial === true}
            />
            {detail && (
              <div
                style={{
                  fontSize: px(18),
                  fontWeight: 700,
                  textAlign: rtl ? "right" : "left",
                }}
              >
                <Ltr style={{ whiteSpace: "pre-wrap" }}>{detail}</Ltr>
              </div>
            )}
          </div>
        );
      })}
      <EndOfReport t={t} px={px} />
    </TicketRoot>
  );
}
