// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ArabicKitchenTicket } from "./ArabicKitchenTicket";
import { ArabicReceiptTicket } from "./ArabicReceiptTicket";
import type { PrintedOrder } from "./printedOrder";
import { ThermalTicket } from "./ThermalTicket";
import type { TicketSettings } from "./ticketSettings";

afterEach(cleanup);

const settings = (over: Partial<TicketSettings> = {}): TicketSettings => ({
  name: "Cafe Nord",
  address: "",
  phone: "",
  email: "",
  logoUrl: "",
  currencySymbol: "DA",
  invoiceSettings: { showTax: true, showLogo: true } as TicketSettings["invoiceSettings"],
  globalFontScale: 1,
  kitchenFontScale: 1,
  printKitchenTicketWithPrices: false,
  ...over,
});

const order = (over: Partial<PrintedOrder> = {}): PrintedOrder => ({
  id: "abc123",
  orderNumber: "261215#0007",
  orderType: "dine-in",
  items: [{ name: "Tea", quantity: 2, basePrice: 1.5, totalPrice: 3 }],
  subtotal: 3,
  total: 3,
  customer: null,
  customerName: "",
  timestamp: "2026-12-15T12:00:00Z",
  ...over,
});

const root = (container: HTMLElement) =>
  container.querySelector("#arabic-thermal-ticket") as HTMLElement;

const sizesOf = (container: HTMLElement) =>
  new Set(
    [...container.querySelectorAll<HTMLElement>("[style]")]
      .map((el) => el.style.fontSize)
      .filter(Boolean),
  );

describe("ThermalTicket", () => {
  it("is left to right for Latin text and right to left with plain-text bidi for Arabic", () => {
    const latin = render(<ThermalTicket order={order()} settings={settings()} />);
    expect(root(latin.container).dir).toBe("ltr");
    expect(root(latin.container).style.unicodeBidi).toBe("");
    cleanup();

    const arabic = render(
      <ThermalTicket order={order({ note: "بدون بصل" })} settings={settings()} />,
    );
    const el = root(arabic.container);
    expect(el.dir).toBe("rtl");
    const texts = [...el.querySelectorAll<HTMLElement>("p, span:not([dir=ltr]), td, th")];
    expect(texts.length).toBeGreaterThan(10);
    for (const text of texts) {
      expect(text.style.unicodeBidi).toBe("plaintext");
      expect(text.style.letterSpacing).toBe("0px");
    }
  });

  it.each([
    [1.5, "30px"],
    [1, "20px"],
    [3, "60px"],
  ])("multiplies the sizes by scale / 1.5 (scale %s → total %s)", (scale, total) => {
    const { container } = render(
      <ThermalTicket order={order()} settings={settings({ globalFontScale: scale })} />,
    );
    expect(sizesOf(container).has(total)).toBe(true);
  });

  it("scales kitchen tickets by the kitchen scale and prints two columns without prices", () => {
    const { container } = render(
      <ThermalTicket
        type="kitchen"
        order={order()}
        settings={settings({ kitchenFontScale: 1.5, globalFontScale: 3 })}
        stationHeader="Station: Grill"
      />,
    );
    expect([...container.querySelectorAll("col")].map((c) => c.style.width)).toEqual([
      "15%",
      "85%",
    ]);
    expect(container.textContent).not.toContain("TOTAL");
    expect(sizesOf(container).has("24px")).toBe(true);
    expect(container.textContent).toContain("Station: Grill");
  });

  it("shows report sections without dashes and no order-type band", () => {
    const { container } = render(
      <ThermalTicket
        type="report"
        order={order({ orderType: "report", items: [{ name: "--- SALES ---" }] })}
        settings={settings()}
      />,
    );
    expect(container.textContent).toContain("SALES");
    expect(container.textContent).not.toContain("---");
  });

  it("titles a statement pseudo-order as a financial statement", () => {
    const { container } = render(
      <ThermalTicket
        type="report"
        order={order({ orderType: "Customer Financials", discount: 5 })}
        settings={settings()}
      />,
    );
    for (const label of ["FINANCIAL STATEMENT", "Total Billed", "Total Paid", "Balance Due"]) {
      expect(container.textContent).toContain(label);
    }
  });

  it("prints the QR picture 130 px square", () => {
    const { container } = render(
      <ThermalTicket
        order={order({ qrCodeDataUrl: "data:image/png;base64,AAAA" })}
        settings={settings()}
      />,
    );
    const img = container.querySelector("img") as HTMLImageElement;
    expect(img.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect([img.style.width, img.style.height]).toEqual(["130px", "130px"]);
  });
});

describe("Arabic tickets", () => {
  it.each([0.5, 1, 3])("keep their fixed sizes at kitchen scale %s", (scale) => {
    const kitchen = render(
      <ArabicKitchenTicket order={order()} settings={settings({ kitchenFontScale: scale })} />,
    );
    expect(sizesOf(kitchen.container)).toEqual(new Set(["32px", "46px", "38px", "28px"]));
    cleanup();
    const receipt = render(
      <ArabicReceiptTicket order={order()} settings={settings({ globalFontScale: scale })} />,
    );
    expect(sizesOf(receipt.container).has("37px")).toBe(true);
  });

  it("are right to left without letter spacing, the number without #", () => {
    const { container } = render(
      <ArabicReceiptTicket order={order({ pagerNumber: "12" })} settings={settings()} />,
    );
    expect(root(container).dir).toBe("rtl");
    expect(root(container).style.letterSpacing).toBe("0px");
    expect(container.textContent).toContain("بيجر · PAGER");
    expect(container.textContent).not.toContain("#12");
  });

  it("print a walk-in guest as such on the receipt", () => {
    const { container } = render(
      <ArabicReceiptTicket order={order({ customerName: "Walk-in" })} settings={settings()} />,
    );
    expect(container.textContent).toContain("الزبون: زبون بدون طلب مسبق");
  });
});
