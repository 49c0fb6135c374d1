// Any report pseudo-order (sales report, closure reprint) as a captured ticket: section bands
// and label-and-value rows, each with its quantity and unit price below it.
import type { Translate } from "../i18n/translation";
import { hasArabic } from "../shell/textScript";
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
import {
  isHeader,
  PICTURE_DETAIL,
  reportLineTexts,
  reportTitle,
  type ReportTicketOrder,
} from "./reportTicketOrder";
import { Ltr, TicketRoot } from "./ticketParts";
import { asText, fixedDateTime } from "./ticketText";

export const REPORT_TICKET_ID = "report-thermal-ticket";

export interface ReportThermalTicketProps {
  order: ReportTicketOrder;
  settings: ReportTicketSettings;
  t: Translate;
  language: string;
  width?: number;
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

export function ReportThermalTicket({
  order,
  settings,
  t,
  language,
  width = 540,
}: ReportThermalTicketProps) {
  const rtl = isRightToLeftReport(order, settings, language);
  const px = scaledPx(settings);

  return (
    <TicketRoot id={REPORT_TICKET_ID} rtl={rtl} width={width}>
      <ReportHeader settings={settings} width={width} px={px} />
      <TitleBox px={px}>{reportTitle(order, t("zreport.title_z", "Z REPORT"))}</TitleBox>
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
        if (isHeader(item)) {
          return (
            <div key={i}>
              {separator}
              <SectionBand px={px}>{asText(item.name).replace(/-/g, "").trim()}</SectionBand>
            </div>
          );
        }
        const { value, detail } = reportLineTexts(item, settings, PICTURE_DETAIL);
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
