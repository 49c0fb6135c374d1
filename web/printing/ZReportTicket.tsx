// The cash-shift closure (Z) or mid-shift (X) report as a captured ticket. Figures arrive masked
// by the reader's rights: a null prints the mask, an absent figure prints 0.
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
import { moneyText, toNumber, type TicketCurrency } from "./ticketFigures";
import { DashedRule, P, TicketRoot } from "./ticketParts";
import { fixedDateTime } from "./ticketText";
import { Z_MASK, type ZFigure, type ZReportData } from "./zReport";

export const Z_REPORT_TICKET_ID = "zreport-thermal-ticket";

export interface ZReportTicketProps {
  data: ZReportData;
  settings: ReportTicketSettings;
  t: Translate;
  language: string;
  width?: number;
}

export function isRightToLeftZReport(
  data: ZReportData,
  settings: ReportTicketSettings,
  language: string,
): boolean {
  return (
    language === "ar" ||
    [
      settings.name,
      settings.address,
      data.cashierName,
      settings.invoiceSettings?.footerMessage,
      ...(data.categories ?? []).map((c) => c.name),
    ].some((text) => hasArabic(typeof text === "string" ? text : ""))
  );
}

/** The texts of a figure: money, signed money and counts, the mask for a hidden one. */
export function zFigureTexts(currency: TicketCurrency) {
  const withSymbol = (n: number) => moneyText(n, currency);
  return {
    money: (value: ZFigure | undefined) => (value === null ? Z_MASK : withSymbol(toNumber(value))),
    signed: (sign: "+" | "-", value: ZFigure | undefined) =>
      value === null ? Z_MASK : `${sign}${withSymbol(Math.abs(toNumber(value)))}`,
    count: (value: ZFigure | undefined) => (value === null ? Z_MASK : String(toNumber(value))),
  };
}

export function ZReportTicket({ data, settings, t, language, width = 540 }: ZReportTicketProps) {
  const rtl = isRightToLeftZReport(data, settings, language);
  const px = scaledPx(settings);
  const { money, signed, count } = zFigureTexts(settings);
  const { financials: f, payments: pay, cashDrawer: drawer, stats, pending, inventory } = data;
  const number = data.reportNumber ? ` #${data.reportNumber.slice(0, 8)}` : "";
  const title =
    data.type === "Z" ? t("zreport.title_z", "Z REPORT") : t("zreport.title_x", "X REPORT");
  const totalPayments =
    pay.cash === null ? null : toNumber(pay.cash) + toNumber(pay.card) + toNumber(pay.other);
  const counted = drawer.actualCash !== undefined;
  const difference = drawer.difference;
  const row = (key: string, english: string, value: string, bold = false) => (
    <ValueRow label={t(key, english)} value={value} px={px} bold={bold} />
  );

  return (
    <TicketRoot id={Z_REPORT_TICKET_ID} rtl={rtl} width={width}>
      <ReportHeader settings={settings} width={width} px={px} />
      <TitleBox px={px}>
        {title}
        {number}
      </TitleBox>
      {row("zreport.opened", "Opened", fixedDateTime(data.startTime, REPORT_DATE_PATTERN))}
      {row("zreport.printed", "Printed", fixedDateTime(data.endTime, REPORT_DATE_PATTERN))}
      <ValueRow
        label={t("common.user", "User")}
        value={data.cashierName || t("common.unknown", "Unknown")}
        px={px}
      />

      <SectionBand px={px}>{t("zreport.financial_summary", "Financial Summary")}</SectionBand>
      {row("zreport.gross_sales", "Gross Sales", money(f.grossSales))}
      {row("zreport.discounts", "Discounts", signed("-", f.discounts))}
      {f.promotions !== undefined &&
        row("figures.promotions", "Promotions", signed("-", f.promotions))}
      {row("zreport.refunds", "Refunds", signed("-", f.refunds))}
      {row("zreport.tax", "Tax", money(f.tax))}
      {f.tips !== undefined && row("figures.tips", "Tips", money(f.tips))}
      <DashedRule />
      {row("zreport.net_sales", "Net Sales", money(f.netSales), true)}
      {f.totalSales !== undefined &&
        row("figures.total_sales", "Total Sales", money(f.totalSales), true)}

      <SectionBand px={px}>{t("zreport.payments", "Payments")}</SectionBand>
      {row("zreport.cash", "Cash", money(pay.cash))}
      {row("zreport.card", "Card", money(pay.card))}
      {row("zreport.other", "Other", money(pay.other))}
      <DashedRule />
      {row("zreport.total_payments", "Total Payments", money(totalPayments), true)}

      {pending && (
        <>
          <SectionBand px={px}>{t("zreport.pending_payments", "Pending Payments")}</SectionBand>
          {row("zreport.collected_sales", "Collected Sales", money(pending.collectedSales))}
          {row("zreport.pending_sales", "Pending Sales", money(pending.pendingAmount))}
          {row("reports.paid_orders", "Paid Orders", count(pending.paidOrders))}
          {row("reports.partial_orders", "Partially Paid", count(pending.partialOrders))}
          {row("reports.partial_remaining", "Remaining (Partial)", money(pending.partialRemaining))}
          {row("reports.pending_orders", "Pending Orders", count(pending.pendingOrders))}
          {row(
            "reports.outstanding_credit",
            "Outstanding Customer Credit",
            money(pending.outstandingCredit),
          )}
          <P style={{ fontSize: px(8), color: "#666", fontStyle: "italic", marginTop: 4 }}>
            {t("zreport.pending_note", "Pending amounts are excluded from collected cash totals.")}
          </P>
        </>
      )}

      {data.categories && data.categories.length > 0 && (
        <>
          <SectionBand px={px}>{t("zreport.sales_by_category", "Sales by Category")}</SectionBand>
          {data.categories.map((category, i) => (
            <ValueRow key={i} label={category.name} value={money(category.value)} px={px} />
          ))}
        </>
      )}

      <SectionBand px={px}>{t("zreport.cash_drawer", "Cash Drawer")}</SectionBand>
      {row("zreport.opening_balance", "Opening Balance", money(drawer.openingBalance))}
      {row("zreport.cash_sales", "Cash Sales", signed("+", pay.cash))}
      {row("zreport.cash_in", "Cash In", signed("+", drawer.cashIn))}
      {row("zreport.cash_out", "Cash Out", signed("-", drawer.cashOut))}
      <DashedRule />
      {row("zreport.expected_cash", "Expected Cash", money(drawer.expectedCash), true)}
      {counted && (
        <>
          {row("zreport.actual_cash", "Actual Cash", money(drawer.actualCash), true)}
          {row(
            "zreport.difference",
            "Difference",
            signed(toNumber(difference) < 0 ? "-" : "+", difference),
            true,
          )}
        </>
      )}

      <SectionBand px={px}>{t("zreport.statistics", "Statistics")}</SectionBand>
      {row("zreport.total_orders", "Total Orders", count(stats.totalOrders))}
      {row("zreport.canceled_orders", "Canceled Orders", count(stats.canceledOrders))}
      {row("zreport.average_ticket", "Average Ticket", money(stats.averageTicket))}

      {inventory && (
        <>
          <SectionBand px={px}>{t("inventory.zsummary.title", "Inventory Summary")}</SectionBand>
          {row(
            "inventory.zsummary.consumed",
            "Consumed Ingredients",
            money(inventory.consumedValue),
          )}
          {row("inventory.zsummary.waste_value", "Waste Value", money(inventory.wasteValue))}
          {row(
            "inventory.zsummary.adjustments",
            "Inventory Adjustments",
            count(inventory.adjustments),
          )}
          {row("inventory.zsummary.low_stock", "Low Stock Items", count(inventory.lowStockCount))}
        </>
      )}

      <EndOfReport t={t} px={px} />
    </TicketRoot>
  );
}
