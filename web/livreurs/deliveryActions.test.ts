import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../pos/orders/orderTypes";

const calls = vi.hoisted(() => ({
  status: vi.fn(async () => {}),
  cloud: vi.fn(async () => ({ status: 200, body: {} })),
  pushed: vi.fn(async () => {}),
  collect: vi.fn(async () => ({ paymentStatus: "paid" })),
  sync: vi.fn(async () => {}),
}));
vi.mock("../pos/orders/useOrdersStore", () => ({
  useOrdersStore: {
    getState: () => ({ updateOrderStatus: calls.status, syncOrders: calls.sync, orders: [] }),
  },
}));
vi.mock("../shell/cloud/cloudBridge", () => ({ cloudRequest: calls.cloud }));
vi.mock("../pos/state/cloudOrdersApi", () => ({
  cloudOrdersApi: { markStatusPushed: calls.pushed },
}));
vi.mock("./deliveriesApi", () => ({ deliveriesApi: { collect: calls.collect } }));

import { useCloudStore } from "../shell/cloud/useCloudStore";
import { collectPayment, sendOutForDelivery } from "./deliveryActions";

const order = {
  id: "o1",
  orderNumber: "N7",
  cloudOrderId: "c-9",
  livreurName: "Ali",
  livreurPhone: "",
  amountPaid: 10,
} as Order;

beforeEach(() => vi.clearAllMocks());

describe("delivery actions", () => {
  it("out for delivery reports to the service and records the pushed status on a 2xx", async () => {
    useCloudStore.setState({ enabled: true });
    await sendOutForDelivery(order);
    expect(calls.status).toHaveBeenCalledWith("o1", "out_for_delivery");
    expect(calls.cloud).toHaveBeenCalledWith("POST", "/orders/c-9/status", {
      status: "out_for_delivery",
      note: null,
      pos_order_id: "o1",
      delivery_man_name: "Ali",
    });
    expect(calls.pushed).toHaveBeenCalledWith("c-9", "out_for_delivery");
  });

  it("with the link off or a refused report only the local status changes", async () => {
    useCloudStore.setState({ enabled: false });
    await sendOutForDelivery(order);
    expect(calls.cloud).not.toHaveBeenCalled();
    useCloudStore.setState({ enabled: true });
    calls.cloud.mockResolvedValueOnce({ status: 503, body: {} });
    await sendOutForDelivery(order);
    expect(calls.pushed).not.toHaveBeenCalled();
  });

  it("a collection sends the amount paid it saw and refuses missing inputs before any request", async () => {
    const cash = [{ method: "cash", amount: 15, registerId: "" }];
    expect(await collectPayment(order, cash, 0, false, undefined, "")).toEqual({
      ok: false,
      code: "no_register",
    });
    expect(await collectPayment(order, [], 0, false, undefined, "r1")).toEqual({
      ok: false,
      code: "no_amount",
    });
    expect(await collectPayment(order, [], 0, true, undefined, "r1")).toEqual({
      ok: false,
      code: "due_date_required",
    });
    expect(calls.collect).not.toHaveBeenCalled();
    expect(await collectPayment(order, cash, 2, false, undefined, "r1")).toEqual({
      ok: true,
      paymentStatus: "paid",
    });
    expect(calls.collect).toHaveBeenCalledWith(
      expect.objectContaining({
        expectedAmountPaid: 10,
        tip: 2,
        tenders: [{ method: "cash", amount: 15, registerId: "r1" }],
      }),
    );
  });

  it("a stale order reloads the orders and says so", async () => {
    calls.collect.mockRejectedValueOnce({ response: { error: "stale_order" } });
    expect(
      await collectPayment(
        order,
        [{ method: "cash", amount: 1, registerId: "r1" }],
        0,
        false,
        undefined,
        "r1",
      ),
    ).toEqual({
      ok: false,
      code: "stale_order",
    });
    expect(calls.sync).toHaveBeenCalled();
  });
});
