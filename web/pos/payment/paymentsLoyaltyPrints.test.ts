import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useUserStore } from "../../shell/access/userStore";
import { pb } from "../../shell/pb";
import { describeInZones } from "../../shell/testing/timeZones";
import { loyaltyErrorCode } from "../state/loyaltyApi";
import { loyaltySettingsApi } from "../loyalty/loyaltySettingsApi";
import { ordersApi } from "../orders/ordersApi";
import type { Order } from "../orders/orderTypes";
import { paymentsApi, type Payment } from "./paymentsApi";
import { printReceiptCounted, setSmartPrint, type SmartPrintJob } from "./printReceiptCounted";
import { receiptPrintsApi } from "./receiptPrintsApi";
import { RECALC_PAYMENTS_ROUTE, usePaymentStore } from "./usePaymentStore";
import { listedOrder } from "../orders/useOrdersStore";

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});
beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

const payment = (fields: Partial<Payment>): Payment => ({
  id: "p1",
  orderId: "o1",
  customerId: "",
  amount: 10,
  method: "cash",
  status: "completed",
  reference: "reg-1",
  notes: "",
  createdAt: new Date(),
  updatedAt: new Date(),
  balance: 10,
  ...fields,
});

describe("payments store", () => {
  let send: { mock: { calls: unknown[][] } };
  beforeEach(() => {
    send = vi.spyOn(pb, "send").mockResolvedValue({});
    vi.spyOn(paymentsApi, "getAll").mockResolvedValue([]);
    usePaymentStore.setState({ payments: [], error: null });
  });
  const recalcs = () =>
    send.mock.calls
      .filter(([route]) => route === RECALC_PAYMENTS_ROUTE)
      .map(([, o]) => (o as { body?: unknown })?.body);

  it("records a tender with its register and note, and has the server recompute the order", async () => {
    const create = vi.spyOn(paymentsApi, "create").mockResolvedValue(payment({ id: "p9" }));
    const id = await usePaymentStore.getState().addPayment({
      orderId: "o1",
      customerId: "c1",
      amount: 5,
      method: "card",
      note: "tip",
      destinationId: "reg-2",
    });
    expect(id).toBe("p9");
    expect(create).toHaveBeenCalledWith({
      orderId: "o1",
      customerId: "c1",
      amount: 5,
      method: "card",
      status: "completed",
      reference: "reg-2",
      notes: "tip",
    });
    expect(recalcs()).toEqual([{ orderId: "o1" }]);
  });

  it("defers the recompute while checkout records several tenders", async () => {
    vi.spyOn(paymentsApi, "create").mockResolvedValue(payment({}));
    await usePaymentStore
      .getState()
      .addPayment(
        { orderId: "o1", customerId: "", amount: 5, method: "cash", note: "", destinationId: "" },
        { deferOrderRecalc: true },
      );
    expect(recalcs()).toEqual([]);
  });

  it("deleting a payment not held locally recomputes nothing", async () => {
    const del = vi.spyOn(paymentsApi, "delete").mockResolvedValue();
    await usePaymentStore.getState().deletePayment("elsewhere");
    expect(del).toHaveBeenCalledWith("elsewhere");
    expect(recalcs()).toEqual([]);
  });

  it("a failed create is raised and kept in error", async () => {
    vi.spyOn(paymentsApi, "create").mockRejectedValue(new Error("denied"));
    await expect(
      usePaymentStore.getState().addPayment({
        orderId: "",
        customerId: "",
        amount: 1,
        method: "cash",
        note: "",
        destinationId: "",
      }),
    ).rejects.toThrow("denied");
    expect(usePaymentStore.getState().error).toBe("denied");
  });
});

describe("loyalty", () => {
  it("a settings save sends only the named fields and the next version", async () => {
    const update = vi.fn(async (_id: string, body: Record<string, unknown>) => ({
      id: "L",
      ...body,
    }));
    vi.spyOn(pb, "collection").mockReturnValue({
      getList: async () => ({ items: [{ id: "L", version: 4, earn_rate: 1 }] }),
      update,
    } as never);
    const saved = await loyaltySettingsApi.update({ earnRate: 2 });
    expect(update.mock.calls[0][1]).toEqual({ earn_rate: 2, version: 5 });
    expect(saved).toMatchObject({
      earnRate: 2,
      version: 5,
      reservationTtlMinutes: 30,
      earnProductIds: [],
    });
  });

  it("a missing settings row is named", async () => {
    vi.spyOn(pb, "collection").mockReturnValue({ getList: async () => ({ items: [] }) } as never);
    await expect(loyaltySettingsApi.update({ enabled: true })).rejects.toThrow(
      "loyalty_settings row not found — has the migration run?",
    );
  });

  it.each([
    [{ response: { error: "below_min" }, message: "x" }, "below_min"],
    [{ data: { error: "reservation_conflict" } }, "reservation_conflict"],
    [new Error("Failed to fetch"), "Failed to fetch"],
    [{}, "unknown_error"],
    [null, "unknown_error"],
  ])("error %j gives the code %s", (error, code) => {
    expect(loyaltyErrorCode(error)).toBe(code);
  });
});

describeInZones("counted receipt prints", () => {
  const order = (fields: Partial<Order> = {}) =>
    listedOrder({
      id: "o1",
      orderNumber: "260305#0003",
      total: 18,
      items: [{}, {}],
      waiterName: "Ana",
      ...fields,
    });
  let jobs: SmartPrintJob[];
  let answers: { ok: boolean; reason?: string; path?: string }[];
  let rights: string[];
  let log: ReturnType<typeof vi.spyOn>;
  let raise: ReturnType<typeof vi.spyOn>;
  const t = (_key: string, fallback?: string) => fallback ?? "";
  const toast = vi.fn();

  beforeEach(() => {
    jobs = [];
    answers = [];
    rights = ["orders.print", "sales.receipt.reprint"];
    toast.mockClear();
    setSmartPrint(async (job) => {
      jobs.push(job);
      const answer = answers.shift() ?? { ok: true, path: "escpos" };
      if (answer.reason === "throw") throw new Error("cable out");
      return answer;
    });
    useUserStore.setState({ hasPermission: (x: string) => rights.includes(x) });
    log = vi.spyOn(receiptPrintsApi, "log").mockResolvedValue();
    raise = vi.spyOn(ordersApi, "raisePrintCount").mockResolvedValue(order());
  });

  it.each([
    [0, "orders.print", 1],
    [1, "sales.receipt.reprint", 2],
    [4, "sales.receipt.reprint", 5],
  ])("after %i prints the next needs %s and is ordinal %i", async (count, right, ordinal) => {
    vi.spyOn(ordersApi, "getPrintCount").mockResolvedValue(count);
    rights = rights.filter((r) => r !== right);
    const refused = await printReceiptCounted(order(), t, toast, { copies: 1 });
    expect(refused).toEqual({ ok: false, ordinal: 0, copies: 0, reason: "no-permission" });
    expect(jobs).toEqual([]);
    rights.push(right);
    const done = await printReceiptCounted(order(), t, toast, { copies: 1 });
    expect(done).toEqual({ ok: true, ordinal, copies: 1 });
    expect(jobs[0].duplicateOrdinal).toBe(ordinal);
  });

  it("the automatic print checks no right and reads the local count", async () => {
    rights = [];
    const fresh = vi.spyOn(ordersApi, "getPrintCount");
    const result = await printReceiptCounted(order({ printCount: 2 }), t, toast, {
      mode: "original",
      copies: 1,
    });
    expect(result).toEqual({ ok: true, ordinal: 3, copies: 1 });
    expect(fresh).not.toHaveBeenCalled();
    expect(jobs[0].duplicateOrdinal).toBeUndefined();
    expect(jobs[0].cashierName).toBe("Ana");
  });

  it("two copies 800 ms apart: a failed first and a good second count once", async () => {
    vi.useFakeTimers();
    vi.spyOn(ordersApi, "getPrintCount").mockResolvedValue(0);
    answers = [
      { ok: false, reason: "throw" },
      { ok: true, path: "cups" },
    ];
    const running = printReceiptCounted(order(), t, toast, { copies: 2 });
    await vi.advanceTimersByTimeAsync(799);
    expect(jobs).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    const result = await running;
    expect(result).toEqual({ ok: true, ordinal: 1, copies: 2 });
    expect(log.mock.calls[0][0]).toMatchObject({
      ok: true,
      ordinal: 1,
      copies: 2,
      path: "cups",
      itemCount: 2,
      total: 18,
    });
    expect(raise).toHaveBeenCalledTimes(1);
  });

  it("every copy failing logs the row and leaves the count, so the ordinal repeats", async () => {
    vi.spyOn(ordersApi, "getPrintCount").mockResolvedValue(1);
    answers = [{ ok: false, reason: "paper-out", path: "escpos" }];
    const result = await printReceiptCounted(order(), t, toast, { copies: 1 });
    expect(result).toEqual({ ok: false, ordinal: 0, copies: 1, reason: "print-failed" });
    expect(log.mock.calls[0][0]).toMatchObject({ ok: false, ordinal: 2, reason: "paper-out" });
    expect(raise).not.toHaveBeenCalled();
    expect(toast.mock.calls[0][0]).toMatchObject({ title: "Print Failed" });
  });

  it("an order without an id is refused before anything", async () => {
    const result = await printReceiptCounted(order({ id: "" }), t, toast);
    expect(result).toEqual({ ok: false, ordinal: 0, copies: 0, reason: "no-order-id" });
    expect(log).not.toHaveBeenCalled();
  });
});
