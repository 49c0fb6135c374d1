// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../../pos/orders/orderTypes";
import type { Payment } from "../../pos/payment/paymentsApi";
import { useCustomerStore, type Customer } from "../useCustomerStore";

const server = vi.hoisted(() => ({
  payments: [] as Partial<Payment>[],
  orderListeners: [] as ((action: string, order: Partial<Order>) => void)[],
  paymentListeners: [] as ((action: string, payment: Partial<Payment>) => void)[],
  /** When set, the next payments read waits for the test to let it answer. */
  hold: null as null | Promise<void>,
  reads: 0,
}));
vi.mock("../../pos/orders/ordersApi", () => ({
  ordersApi: {
    listForStatement: async () => [],
    subscribeToOrders: async (listener: (typeof server.orderListeners)[number]) => {
      server.orderListeners.push(listener);
      return () => {};
    },
  },
}));
vi.mock("../../pos/payment/paymentsApi", () => ({
  paymentsApi: {
    listByCustomer: async () => {
      server.reads += 1;
      const answer = server.payments.map((p) => ({ ...p }));
      const hold = server.hold;
      server.hold = null;
      if (hold) await hold;
      return answer;
    },
    subscribe: async (listener: (typeof server.paymentListeners)[number]) => {
      server.paymentListeners.push(listener);
      return () => {};
    },
  },
}));

import { useFinancialHistory } from "./useFinancialHistory";

const customer = (openingBalance: number) =>
  ({ id: "c1", name: "Nadia", openingBalance }) as unknown as Customer;
const payment = (id: string, amount: number, customerId = "c1"): Partial<Payment> => ({
  id,
  amount,
  customerId,
  orderId: "",
  method: "cash",
  notes: "",
  createdAt: new Date(2026, 2, 5, 12, Number(id.slice(1))),
});

beforeEach(() => {
  server.payments = [payment("p1", 30)];
  server.orderListeners = [];
  server.paymentListeners = [];
  server.hold = null;
  server.reads = 0;
  useCustomerStore.setState({ customers: [customer(100)], isLoading: false });
});
afterEach(() => vi.restoreAllMocks());

async function opened() {
  const hook = renderHook(() => useFinancialHistory("c1"));
  await waitFor(() => expect(hook.result.current.stats.balance).toBe(70));
  await waitFor(() => expect(server.paymentListeners).toHaveLength(1));
  return hook;
}

describe("the customer's ledger follows changes made elsewhere", () => {
  it("reloads when one of the customer's payments changes, not another customer's", async () => {
    const hook = await opened();
    const reads = server.reads;
    server.payments.push(payment("p2", 20, "c2"));
    act(() => server.paymentListeners[0]("create", payment("p2", 20, "c2")));
    expect(server.reads).toBe(reads);

    server.payments = [payment("p1", 30), payment("p3", 50)];
    act(() => server.paymentListeners[0]("create", payment("p3", 50)));
    await waitFor(() => expect(hook.result.current.stats.balance).toBe(20));
    expect(hook.result.current.transactions.map((r) => r.id)).toEqual(["pay-p1", "pay-p3"]);
  });

  it("reloads when the customer's record changes", async () => {
    const hook = await opened();
    server.payments = [];
    act(() => useCustomerStore.setState({ customers: [customer(100)] }));
    await waitFor(() => expect(hook.result.current.stats.balance).toBe(100));
  });

  it("shows the newest load's answer when an older one comes back last", async () => {
    const hook = await opened();
    let answerOld = () => {};
    server.hold = new Promise<void>((resolve) => (answerOld = resolve));
    act(() => server.paymentListeners[0]("update", payment("p1", 30)));
    server.payments = [payment("p1", 30), payment("p4", 60)];
    act(() => server.orderListeners[0]("update", { customerId: "c1" }));
    await waitFor(() => expect(hook.result.current.stats.balance).toBe(10));
    await act(async () => answerOld());
    expect(hook.result.current.stats.balance).toBe(10);
  });
});
