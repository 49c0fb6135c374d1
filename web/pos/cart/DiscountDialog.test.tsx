// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useLanguageStore } from "../../i18n/translation";
import type { CartLine } from "../orders/cartLines";
import { DiscountDialog } from "./DiscountDialog";
import { selectTotal, usePosStore } from "../state/usePosStore";

const line = { cartId: "l1", id: "p1", name: "Tagine", quantity: 1, price: 50, totalPrice: 50 };

beforeEach(() => {
  usePosStore.setState({
    orderItems: [line as unknown as CartLine],
    appliedPromotions: [],
    loyaltyRedeemValue: 0,
    discountType: "%",
    discountValue: "0",
    cartDiscount: 0,
  });
});
afterEach(() => {
  cleanup();
  useLanguageStore.setState({ language: "en" });
});

const invoice = (taxRate: number, showTax: boolean) =>
  useSettingsStore.setState((s) => ({
    invoiceSettings: { ...s.invoiceSettings, taxRate, showTax },
  }));
const shown = () => screen.getByTestId("discount-dialog").textContent ?? "";

describe("discount dialog preview", () => {
  it.each([
    // 50 less 10 %, then 20 % tax on the 45 left.
    [20, true, "9.00", "54.00"],
    [20, false, null, "45.00"],
  ] as const)("a %s%% tax shown %s: tax %s, new total %s", (rate, on, tax, total) => {
    invoice(rate, on);
    render(<DiscountDialog open onOpenChange={() => {}} />);
    fireEvent.change(screen.getByTestId("discount-value"), { target: { value: "10" } });
    if (tax) expect(shown()).toMatch(new RegExp(`\\(${rate}%\\)\\D*${tax}`));
    else expect(shown()).toContain("Taxes are disabled for this business.");
    expect(shown()).toMatch(new RegExp(`New Total\\D*${total}`));
    // What Apply writes is what the preview promised: the cart's own total agrees.
    fireEvent.click(screen.getByTestId("discount-apply"));
    expect(selectTotal(usePosStore.getState()).toFixed(2)).toBe(total);
  });

  it.each([
    ["%", "150", true],
    ["%", "100", false],
    ["$", "150", false],
  ] as const)("a %s discount of %s is refused with a word: %s", (type, typed, refused) => {
    invoice(0, false);
    usePosStore.setState({ discountType: type });
    render(<DiscountDialog open onOpenChange={() => {}} />);
    fireEvent.change(screen.getByTestId("discount-value"), { target: { value: typed } });
    expect(screen.queryByTestId("discount-problem")?.textContent ?? null).toBe(
      refused ? "A percentage discount cannot be above 100 %." : null,
    );
    expect((screen.getByTestId("discount-apply") as HTMLButtonElement).disabled).toBe(refused);
  });

  it("in Arabic writes each figure as the formatter does, kept left to right", () => {
    invoice(20, true);
    useLanguageStore.setState({ language: "ar" });
    useSettingsStore.setState({
      currencySymbol: "DA",
      currencyPosition: "after",
      currencySpace: true,
    });
    render(<DiscountDialog open onOpenChange={() => {}} />);
    fireEvent.change(screen.getByTestId("discount-value"), { target: { value: "10" } });
    // Outside an isolate a right-to-left line shows "50.00 DA" as "DA 50.00".
    const figures = [...screen.getByTestId("discount-dialog").querySelectorAll("*")]
      .filter((el) => el.children.length === 0 && /\d\.\d\d/.test(el.textContent ?? ""))
      .map((el) => [el.textContent, el.closest('[dir="ltr"]') !== null]);
    expect(figures).toEqual([
      ["50.00 DA", true],
      ["-5.00 DA", true],
      ["9.00 DA", true],
      ["54.00 DA", true],
    ]);
  });
});

describe("discount dialog type button", () => {
  it("names the restaurant's symbol on the fixed amount", () => {
    useSettingsStore.setState({ currencySymbol: "DA" });
    render(<DiscountDialog open onOpenChange={() => {}} />);
    expect(screen.getByRole("button", { name: "Fixed Amount (DA)" })).toBeTruthy();
    expect(shown()).not.toContain("($)");
  });
});
