// @vitest-environment jsdom
// Every ticket and PDF writes money through the one money formatter: the restaurant's symbol,
// where the owner put it, with or without a blank; none carries a symbol or a layout of its own.
import { cleanup, render } from "@testing-library/react";
import { isValidElement, type ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { InvoiceStatement, ThermalStatement } from "../customers/statements/statementPdfs";
import { ArabicKitchenTicket } from "./ArabicKitchenTicket";
import { ArabicReceiptTicket } from "./ArabicReceiptTicket";
import { couponHeadline, CouponThermalTicket } from "./CouponThermalTicket";
import { documentMoney } from "./DocumentRenderer";
import type { PrintedOrder } from "./printedOrder";
import { PICTURE_DETAIL, reportLineTexts, valueLine } from "./reportTicketOrder";
import { ThermalTicket } from "./ThermalTicket";
import type { TicketCurrency } from "./ticketFigures";
import { money, type TicketContext } from "./ticketHelpers";
import type { TicketSettings } from "./ticketSettings";
import { zFigureTexts } from "./ZReportTicket";

afterEach(cleanup);

const FORMATS: [TicketCurrency, string][] = [
  [{ currencySymbol: "€", currencyPosition: "before", currencySpace: false }, "€12.50"],
  [{ currencySymbol: "$", currencyPosition: "before", currencySpace: true }, "$ 12.50"],
  [{ currencySymbol: "DA", currencyPosition: "after", currencySpace: true }, "12.50 DA"],
  [{ currencySymbol: "دج", currencyPosition: "after", currencySpace: false }, "12.50دج"],
];

const settings = (currency: TicketCurrency): TicketSettings => ({
  name: "Cafe Nord",
  address: "",
  phone: "",
  email: "",
  logoUrl: "",
  currencySymbol: currency.currencySymbol ?? "",
  currencyPosition: currency.currencyPosition ?? undefined,
  currencySpace: currency.currencySpace ?? undefined,
  invoiceSettings: { showTax: false, showLogo: false } as TicketSettings["invoiceSettings"],
  globalFontScale: 1,
  kitchenFontScale: 1,
  printKitchenTicketWithPrices: true,
});

const order: PrintedOrder = {
  id: "abc123",
  orderNumber: "261215#0007",
  orderType: "takeaway",
  items: [{ name: "Tea", quantity: 1, basePrice: 12.5, totalPrice: 12.5 }],
  subtotal: 12.5,
  total: 12.5,
  customer: null,
  customerName: "",
  timestamp: "2026-12-15T12:00:00Z",
};

/** The texts of a PDF element tree, as its pages would print them. */
function pdfTexts(node: ReactNode): string[] {
  if (typeof node === "string" || typeof node === "number") return [String(node)];
  if (Array.isArray(node)) return node.flatMap(pdfTexts);
  if (!isValidElement(node)) return [];
  const { children } = node.props as { children?: ReactNode };
  if (typeof node.type === "function" && children === undefined)
    return pdfTexts((node.type as (props: unknown) => ReactNode)(node.props));
  return pdfTexts(children);
}

describe.each(FORMATS)("money on paper in %j", (currency, text) => {
  const ctx = { ...currency, lineChars: 42, widthPx: 576 } as unknown as TicketContext;

  it("the ESC/POS receipts, kitchen tickets and Arabic pictures", () => {
    expect(money(ctx, 12.5)).toBe(text);
  });

  it("the PDF documents, the Z tickets, the report tickets and the coupon's headline", () => {
    expect(documentMoney(12.5, settings(currency))).toBe(text);
    expect(zFigureTexts(currency).money(12.5)).toBe(text);
    expect(zFigureTexts(currency).signed("-", -12.5)).toBe(`-${text}`);
    expect(reportLineTexts(valueLine("Cash", 12.5), currency, PICTURE_DETAIL).value).toBe(text);
    const coupon = {
      id: "p1",
      name: "Offer",
      type: "coupon",
      config: { discount_type: "fixed" as const, value: 12.5 },
      rules: {},
    };
    expect(couponHeadline(coupon, currency, (_key, english) => english as string)).toBe(
      `${text} OFF`,
    );
  });

  it.each([
    ["the image receipt", () => <ThermalTicket order={order} settings={settings(currency)} />],
    [
      "the Arabic receipt",
      () => <ArabicReceiptTicket order={order} settings={settings(currency)} />,
    ],
    [
      "the Arabic kitchen ticket with prices",
      () => <ArabicKitchenTicket order={order} settings={settings(currency)} />,
    ],
    [
      "the coupon's minimum order",
      () => (
        <CouponThermalTicket
          promotion={{
            id: "p1",
            name: "Offer",
            type: "coupon",
            config: { value: 10 },
            rules: { minOrderAmount: 12.5 },
          }}
          settings={settings(currency)}
          t={(_key, english) => english as string}
        />
      ),
    ],
  ])("%s", (_name, ticket) => {
    const { container } = render(ticket());
    expect(container.textContent).toContain(text);
  });

  it.each([
    ["A4", InvoiceStatement],
    ["80 mm", ThermalStatement],
  ])("the %s statement", (_name, Statement) => {
    const texts = pdfTexts(
      <Statement
        customer={{ id: "c1", name: "Amel" }}
        rows={[]}
        totals={{ totalOrders: 12.5, totalPaid: 0, balance: 12.5 }}
        restaurant={{ name: "Cafe Nord", ...currency } as never}
        userName="Sara"
      />,
    );
    expect(texts.filter((t) => t === text)).toHaveLength(2);
  });
});
