// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import type { Order } from "../pos/orders/orderTypes";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { DeliveryOrderDialog } from "./DeliveryOrderDialog";

const order = {
  id: "o1",
  orderNumber: 7,
  orderType: "delivery",
  status: "preparing",
  items: [{ cartId: "l1", name: "Pizza", quantity: 1, basePrice: 10, totalPrice: 10 }],
  subtotal: 10,
  discount: 1,
  tax: 0,
  tip: 2,
  total: 9,
  amountPaid: 0,
  paymentStatus: "unpaid",
  createdAt: "2026-01-01T12:00:00Z",
} as unknown as Order;

const updateOrder = vi.fn(async () => {});
beforeEach(() => {
  updateOrder.mockClear();
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as never;
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
  useOrdersStore.setState({ updateOrder, syncOrders: async () => {} } as never);
});
afterEach(cleanup);

const saveButton = () => screen.getByRole("button", { name: "Save Changes" }) as HTMLButtonElement;

describe("the delivery order dialog's amounts", () => {
  it.each([
    ["delivery-discount", (o: Order) => o.discount, "1o0", 3],
    ["delivery-tip", (o: Order) => o.tip, "-2", 4],
    [
      "delivery-line-price",
      (o: Order) => (o.items[0] as { basePrice: number }).basePrice,
      "1o.3S",
      12,
    ],
  ] as const)(
    "a refused %s keeps Save Changes disabled with what was typed",
    async (testId, read, bad, good) => {
      render(<DeliveryOrderDialog order={order} onClose={() => {}} />);
      fireEvent.click(screen.getByRole("button", { name: "Edit" }));
      const field = screen.getByTestId(testId) as HTMLInputElement;
      fireEvent.change(field, { target: { value: bad } });
      expect(field.value).toBe(bad);
      expect(saveButton().disabled).toBe(true);

      fireEvent.change(field, { target: { value: String(good) } });
      expect(saveButton().disabled).toBe(false);
      fireEvent.click(saveButton());
      await waitFor(() => expect(updateOrder).toHaveBeenCalled());
      expect(read((updateOrder.mock.calls[0] as unknown as [Order])[0])).toBe(good);
    },
  );
});
