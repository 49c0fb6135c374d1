// @vitest-environment jsdom
// In Arabic every amount the till shows stays left to right inside its right-to-left line: the
// held order's total and discount, the customer's credit rows, the line editor's extras and total,
// and the supplements' prices.
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { supplementsApi, type SupplementRecord } from "../catalogue/supplementsApi";
import type { Customer } from "../customers/useCustomerStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { useLanguageStore } from "../i18n/translation";
import { answerMediaQueries } from "../ui/testing/mediaQueries";
import { CustomerDetails } from "./cart/CartCustomer";
import { CartLineEditDialog } from "./cart/CartLineEditDialog";
import type { CartLine } from "./orders/cartLines";
import { SupplementsModal } from "./cart/SupplementsModal";
import { usePosStore } from "./state/usePosStore";
import { HeldOrderRow } from "./held/HeldOrderRow";
import type { Order } from "./orders/orderTypes";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

const AMOUNT = /-?\d+\.\d{2}\s?DA/;

/** Each shown amount, and whether it stands in a left-to-right element of its own. */
function amounts(root: HTMLElement): [string, boolean][] {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const found: [string, boolean][] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent ?? "";
    if (!AMOUNT.test(text)) continue;
    const owner = node.parentElement?.closest("[dir]");
    found.push([text.trim(), owner?.getAttribute("dir") === "ltr"]);
  }
  return found;
}

const line: CartLine = {
  cartId: "l1",
  id: "p1",
  name: "شاي",
  quantity: 2,
  basePrice: 3,
  totalPrice: 7,
  selectedAddons: [{ id: "a1", name: "نعناع", price: 0.5 }],
  kitchenStatus: "pending",
};

beforeEach(() => {
  answerMediaQueries(false);
  useLanguageStore.setState({ language: "ar" });
  useSettingsStore.setState({
    currencySymbol: "DA",
    currencyPosition: "after",
    currencySpace: true,
  });
  useCatalogueStore.setState({
    products: [{ id: "p1", name: "شاي", price: 3, supplementIds: ["s1"] } as never],
  });
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
  usePosStore.setState({ orderItems: [line] });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  useLanguageStore.setState({ language: "en" });
});

describe("amounts in Arabic", () => {
  it("the held order's total and discount", () => {
    const order = {
      id: "o1",
      orderNumber: "261217#0003",
      items: [line],
      total: 7,
      discount: 1.5,
      status: "pending",
      orderType: "takeaway",
      timestamp: "2026-12-17T12:00:00Z",
    } as unknown as Order;
    const { container } = render(
      <div dir="rtl">
        <HeldOrderRow
          order={order}
          emptyTab={false}
          printing={null}
          onPrint={() => {}}
          onDelete={() => {}}
          onPayNow={() => {}}
          onRestore={() => {}}
        />
      </div>,
    );
    expect(amounts(container)).toEqual([
      ["7.00 DA", true],
      ["-1.50 DA", true],
    ]);
  });

  it("the customer's credit rows", () => {
    usePosStore.setState({
      selectedCustomer: {
        id: "c1",
        name: "أمل",
        creditEnabled: true,
        creditLimit: 500,
        currentBalance: 120,
      } as unknown as Customer,
    });
    const { container } = render(
      <div dir="rtl">
        <CustomerDetails />
      </div>,
    );
    const shown = amounts(container);
    expect(shown.map(([text]) => text)).toEqual(["500.00 DA", "380.00 DA"]);
    expect(shown.every(([, isolated]) => isolated)).toBe(true);
  });

  it("the line editor's extras and total", async () => {
    render(
      <CartLineEditDialog
        isOpen
        item={line}
        onClose={() => {}}
        onSave={() => {}}
        onRemove={() => {}}
      />,
    );
    await act(async () => {});
    expect(amounts(screen.getByTestId("line-edit-dialog"))).toEqual([
      ["0.50 DA", true],
      ["7.00 DA", true],
    ]);
  });

  it("the supplements' prices", async () => {
    const supplement = { id: "s1", name: "عسل", price: 1.25, isActive: true };
    vi.spyOn(supplementsApi, "getAll").mockResolvedValue([
      supplement as unknown as SupplementRecord,
    ]);
    render(<SupplementsModal open onOpenChange={() => {}} parentCartId="l1" />);
    await screen.findByText("عسل");
    expect(amounts(document.body)).toEqual([["1.25 DA", true]]);
  });
});
