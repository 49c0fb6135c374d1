// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import type { Order } from "../pos/orders/orderTypes";
import type { Tender } from "../pos/payment/paymentMath";
import { usePaymentStore } from "../pos/payment/usePaymentStore";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useToastStore } from "../shell/providers/toast";

vi.mock("../shell/access/usePermission", () => ({
  usePermission: () => ({ check: () => true, checkAny: () => true, isMounted: true }),
}));
const edits = vi.hoisted(() => ({ sent: 0 }));
vi.mock("./deskApi", () => ({
  editPaymentApi: {
    editPayment: async () => {
      edits.sent += 1;
      return { paymentStatus: "paid" };
    },
  },
  editPaymentErrorCode: () => "error",
}));
// The dialog as its caller sees it: open, and confirming 37 in cash into r1.
vi.mock("../pos/payment/PaymentModal", () => ({
  PaymentModal: (props: {
    onConfirm: (t: Tender[], tip: number, term: boolean, due: undefined, r: string) => unknown;
  }) => (
    <button
      type="button"
      onClick={() =>
        void props.onConfirm(
          [{ method: "cash", amount: 37, registerId: "r1" }],
          0,
          false,
          undefined,
          "r1",
        )
      }
    >
      confirm payment
    </button>
  ),
}));

const { OrderPayment } = await import("./OrderPayment");

const order = {
  id: "o1",
  orderNumber: "0042",
  status: "pending",
  items: [],
  total: 37,
  tip: 0,
  amountPaid: 0,
  paymentStatus: "unpaid",
} as unknown as Order;

const toasts = () => useToastStore.getState().toasts.map((t) => [t.title, t.description]);

beforeEach(() => {
  edits.sent = 0;
  useToastStore.setState({ toasts: [] });
  usePaymentStore.setState({ payments: [], syncPayments: async () => {} } as never);
  useCashRegisterStore.setState({ registers: [], syncRegisters: async () => {} } as never);
});
afterEach(() => cleanup());

describe("OrderPayment", () => {
  it.each([
    ["closes the dialog and says so once the stores are read again", true],
    ["keeps the dialog open and claims no success when the stores cannot be read", false],
  ])("%s", async (_, syncs) => {
    useOrdersStore.setState({
      syncOrders: async () => {
        if (!syncs) throw new Error("offline");
      },
    } as never);
    const reload = vi.fn(async () => {});
    render(<OrderPayment order={order} reload={reload} />);
    fireEvent.click(screen.getByTestId("pay-button"));
    fireEvent.click(await screen.findByText("confirm payment"));
    await waitFor(() => expect(toasts()).toHaveLength(1));
    expect(edits.sent).toBe(1);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(toasts()).toEqual([
      syncs ? ["Payment Recorded", "Order fully paid."] : ["Error", "Failed to update order"],
    ]);
    expect(screen.queryByText("confirm payment") !== null).toBe(!syncs);
  });
});
