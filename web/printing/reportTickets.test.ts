import { describe, expect, it } from "vitest";
import { getTranslator } from "../i18n/translation";
import { couponCode, couponHeadline, type CouponPromotion } from "./CouponThermalTicket";
import { isRightToLeftReport } from "./ReportThermalTicket";
import {
  ESCPOS_DETAIL,
  PICTURE_DETAIL,
  reportLineTexts,
  reportTitle,
  type ReportLine,
  type ReportTicketOrder,
} from "./reportTicketOrder";
import { reportRenderWidth } from "./reportTickets";
import { isRightToLeftZReport } from "./ZReportTicket";

const t = getTranslator("en");

describe("report render width", () => {
  it.each([
    [null, 384, 384],
    [null, 512, 540],
    [null, 576, 540],
    [null, undefined, 540],
    [{ paperWidth: "58mm" }, 576, 384],
    [{ paperWidth: "80mm" }, 384, 540],
  ])("printer %j with a device width of %s draws %i px", (printer, deviceWidth, width) => {
    expect(reportRenderWidth(printer, deviceWidth)).toBe(width);
  });
});

const row = (fields: Partial<ReportLine>): ReportLine => ({
  name: "Row",
  quantity: "",
  basePrice: null,
  totalPrice: null,
  ...fields,
});
const report = (fields: Partial<ReportTicketOrder>): ReportTicketOrder => ({
  id: "r",
  orderType: "report",
  status: "completed",
  timestamp: new Date(0),
  cashierName: "",
  items: [],
  ...fields,
});

describe("report rows", () => {
  it.each<[Partial<ReportLine>, string, string, string]>([
    [
      { quantity: 3, basePrice: 4.1667, totalPrice: 12.5 },
      "12.50 DA",
      "3 × 4.17 DA",
      "3 x 4.17 DA",
    ],
    [{ quantity: 2, totalPrice: 10, note: "cash" }, "10.00 DA", "× 2   ·   cash", "x 2   -   cash"],
    [{ quantity: 1, note: "••••" }, "••••", "", ""],
    [{ quantity: 7 }, "7", "", ""],
    [{ quantity: "" }, "", "", ""],
    [{ quantity: "", basePrice: 2 }, "", "", ""],
  ])("%j shows %j above %j on a picture, %j on paper", (fields, value, picture, paper) => {
    expect(reportLineTexts(row(fields), { currencySymbol: "DA" }, PICTURE_DETAIL)).toEqual({
      value,
      detail: picture,
    });
    expect(reportLineTexts(row(fields), { currencySymbol: "DA" }, ESCPOS_DETAIL)).toEqual({
      value,
      detail: paper,
    });
  });

  it.each<[Partial<ReportTicketOrder>, string]>([
    [{ reportTitle: "Daily Sales", orderType: "x", orderNumber: "n" }, "Daily Sales"],
    [{ orderType: "report", orderNumber: "Z-REPORT" }, "Z-REPORT"],
    [{ orderType: "Closures" }, "Closures"],
    [{ orderType: "report" }, "Z REPORT"],
  ])("title of %j is %j", (order, title) => {
    expect(reportTitle(report(order), t("zreport.title_z", "REPORT"))).toBe(title);
  });
});

describe("coupon headline", () => {
  const promotion = (type: string, config: CouponPromotion["config"]): CouponPromotion => ({
    id: "promo1",
    name: "Offer",
    type,
    config,
    rules: {},
  });

  it.each<[string, CouponPromotion["config"], string]>([
    ["coupon", { discount_type: "fixed", value: 5 }, "5.00 DA OFF"],
    ["coupon", { valueType: "amount", value: 3 }, "3.00 DA OFF"],
    ["coupon", { value: 10 }, "10% OFF"],
    ["discount_percent", { value: 15 }, "15% OFF"],
    ["discount_fixed", { value: 2 }, "2.00 DA OFF"],
    ["buy_x_get_y", { buyQty: 2, getQty: 1 }, "Buy 2 Get 1 Free"],
    ["product_discount", { value: 1 }, "Special Offer"],
  ])("%s %j reads %j", (type, config, headline) => {
    expect(couponHeadline(promotion(type, config), { currencySymbol: "DA" }, t)).toBe(headline);
  });

  it("scans the coupon's code, else the promotion's id", () => {
    expect(couponCode(promotion("coupon", { couponCode: "WIN5" }))).toBe("WIN5");
    expect(couponCode(promotion("coupon", {}))).toBe("promo1");
    expect(couponCode(promotion("discount_fixed", { couponCode: "WIN5" }))).toBe("promo1");
  });
});

describe("right to left", () => {
  const z = {
    type: "Z",
    financials: { grossSales: 0, discounts: 0, refunds: 0, tax: 0, netSales: 0 },
    payments: { cash: 0, card: 0, other: 0 },
    cashDrawer: { openingBalance: 0, cashIn: 0, cashOut: 0, expectedCash: 0 },
    stats: { totalOrders: 0, canceledOrders: 0, averageTicket: 0 },
  };
  it.each([
    ["an Arabic interface", {}, {}, "ar", true],
    ["an Arabic restaurant name", {}, { name: "مطعم" }, "en", true],
    ["an Arabic cashier", { cashierName: "نور" }, {}, "en", true],
    ["an Arabic category", { categories: [{ name: "مشروبات", value: 1 }] }, {}, "en", true],
    ["an Arabic footer", {}, { invoiceSettings: { footerMessage: "شكرا" } }, "en", true],
    ["Latin texts", { cashierName: "Nour" }, { name: "Tarvellin" }, "fr", false],
  ])("a Z ticket with %s: %s", (_name, data, settings, language, rtl) => {
    expect(isRightToLeftZReport({ ...z, ...data }, settings, language)).toBe(rtl);
  });

  it.each<[string, Partial<ReportTicketOrder>, boolean]>([
    ["an Arabic item note", { items: [row({ name: "Tea", note: "بدون سكر" })] }, true],
    ["an Arabic title", { reportTitle: "تقرير" }, true],
    ["Latin texts", { items: [row({ name: "Tea", note: "no sugar" })] }, false],
  ])("a report with %s", (_name, order, rtl) => {
    expect(isRightToLeftReport(report(order), {}, "en")).toBe(rtl);
  });
});
