// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { usePosStore } from "../state/usePosStore";
import { useDeliveryStore } from "./delivery";

vi.mock("../../shell/access/usePermission", () => ({
  usePermission: () => ({ check: () => true, checkAny: () => true, isMounted: true }),
}));
// The dialog as its figures reach it.
vi.mock("../payment/PaymentModal", () => ({
  PaymentModal: (p: { open: boolean; total: number; tax?: number }) =>
    p.open ? <span data-testid="paying">{`${p.total}/${p.tax}`}</span> : null,
}));
vi.mock("../customer/CustomerPicker", () => ({ CustomerPicker: () => null }));

import { DeliveryButtons } from "./DeliveryButtons";

afterEach(cleanup);

it("gives the delivery's payment dialog the VAT inside its total, as the till does", () => {
  useSettingsStore.setState({ invoiceSettings: { taxRate: 10, showTax: true } } as never);
  usePosStore.setState({
    orderItems: [{ id: "l1", name: "Pizza", quantity: 1, price: 22, totalPrice: 22 }],
    appliedPromotions: [],
    cartDiscount: 0,
    loyaltyRedeemValue: 0,
  } as never);
  useDeliveryStore.setState({ paymentOpen: true });
  render(<DeliveryButtons />);
  // 22.00 of lines and 10% VAT on top: the dialog reads Subtotal 22.00, VAT 2.20, Total 24.20.
  expect(screen.getByTestId("paying").textContent).toBe("24.2/2.2");
});
