import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCashRegisterStore, type CashRegister } from "../../cash/useCashRegisterStore";
import {
  registerDeviceManagers,
  type CashDrawerManager,
  type CustomerDisplayManager,
} from "../../settings/deviceManagers";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useToastStore } from "../../shell/providers/toast";
import type { CartLine } from "../orders/cartLines";
import type { CheckoutRequest } from "./checkoutApi";
import type { Order } from "../orders/orderTypes";
import { usePrintersStore } from "../../printing/usePrintersStore";

await vi.hoisted(async () =>
  (await import("../../shell/testing/pageStorage")).installPageStorage(),
);

// The route's answer: the sale as written, its table left alone.
const sent = vi.hoisted(() => [] as CheckoutRequest[]);
// Errors the next sends meet, in turn.
const failures = vi.hoisted(() => [] as Error[]);
vi.mock("./checkoutApi", () => ({
  checkoutApi: {
    checkout: async (request: CheckoutRequest) => {
      sent.push(request);
      const failure = failures.shift();
      if (failure) throw failure;
      return {
        order: {
          ...request.order,
          id: request.orderId,
          orderNumber: "260305#0001",
          tip: request.tip,
        },
        duplicate: false,
        claims: [],
        table: null,
      };
    },
  },
}));

// The front-end switches as a case sets them; unset ones keep their defaults.
const flags = vi.hoisted(() => ({}) as Record<string, boolean>);
vi.mock("../core/perfFlag", () => ({
  perfFlag: (name: string, fallback = true) => flags[name] ?? fallback,
}));

// The receipt print as the case drives it: it settles when the case says so.
const receipts = vi.hoisted(() => ({ printed: [] as unknown[], finish: () => {} }));
vi.mock("../payment/printReceiptCounted", () => ({
  printReceiptCounted: (order: unknown) =>
    new Promise((resolve) => {
      receipts.printed.push(order);
      receipts.finish = () => resolve({ ok: false, ordinal: 1, copies: 1, reason: "offline" });
    }),
}));

// The one kitchen send, as the checkout's fire after the sale reaches it.
const kitchen = vi.hoisted(() => ({ sends: [] as { lines: CartLine[]; orderId?: string }[] }));
vi.mock("../../kds/sendToKitchen", async (original) => {
  const { unsentTicketLines } = await import("../orders/cartLines");
  return {
    ...(await original<typeof import("../../kds/sendToKitchen")>()),
    sendToKitchen: async (lines: CartLine[], order: { orderId?: string }) => {
      kitchen.sends.push({ lines, orderId: order.orderId });
      const received = unsentTicketLines(lines);
      return { received, missed: [], keptOut: [], noKitchen: false };
    },
  };
});

const { handleConfirmPayment, quickPay, useCheckoutStore } = await import("./checkout");
const { usePosStore } = await import("../state/usePosStore");
const { useOrdersStore } = await import("../orders/useOrdersStore");
const { loyaltyApi } = await import("../state/loyaltyApi");

const line = {
  cartId: "l1",
  id: "p1",
  name: "Tagine",
  quantity: 1,
  basePrice: 30,
  totalPrice: 30,
  selectedAddons: [],
  kitchenStatus: "sent",
  sentQuantity: 1,
} as unknown as CartLine;
const initial = usePosStore.getState();
const cash = (amount: number) => ({ method: "cash", amount, registerId: "r1" });
const titles = () => useToastStore.getState().toasts.map((t) => t.title);

beforeEach(() => {
  sent.length = 0;
  failures.length = 0;
  usePosStore.setState({ ...initial, orderItems: [line] }, true);
  useToastStore.setState({ toasts: [] });
  useCheckoutStore.setState({ processing: false, paymentOpen: true });
  useSettingsStore.setState({ autoCheckout: false, defaultPaymentMethod: "cash" });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("handleConfirmPayment", () => {
  it.each([
    ["an empty cart", { orderItems: [] }, [cash(30)], false, undefined, "r1", "Empty Cart"],
    ["no register", {}, [cash(30)], false, undefined, "", "No Register Selected"],
    ["no tender above 0", {}, [cash(0)], false, undefined, "r1", "No Payment Amount"],
    ["a term without customer", {}, [], true, new Date(), "r1", "Customer Required"],
    [
      "a term without due date",
      { selectedCustomer: { id: "c1", name: "Nadia" } },
      [],
      true,
      undefined,
      "r1",
      "Due Date Required",
    ],
  ] as const)("refuses %s and sends nothing", async (_, cart, tenders, term, due, reg, title) => {
    usePosStore.setState(cart as never);
    await handleConfirmPayment([...tenders], 0, term, due, reg);
    expect(titles()).toEqual([title]);
    expect(sent).toEqual([]);
  });

  it("leaves a live order's kitchen state out and clears the cart after the sale", async () => {
    usePosStore.setState({ liveOrderId: "live00000000001", orderStatus: "ready" });
    useOrdersStore.setState({
      orders: [{ id: "live00000000001", status: "ready" } as Order],
    });
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ orderId: "live00000000001", create: false });
    expect(sent[0].order).not.toHaveProperty("status");
    expect(sent[0].order).toMatchObject({ total: 30, customerName: "Walk-in Customer" });
    expect(usePosStore.getState().orderItems).toEqual([]);
    expect(useCheckoutStore.getState()).toEqual({ processing: false, paymentOpen: false });
  });

  it("takes over the cart's create still in flight: the sale goes under its id, as a create", async () => {
    usePosStore.setState({ liveOrderId: null, _createIdInFlight: () => "pend00000000001" });
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ orderId: "pend00000000001", create: true });
  });

  it("fires the units the kitchen has not had through the one send, and writes the sale sent", async () => {
    kitchen.sends.length = 0;
    const marked: unknown[] = [];
    useOrdersStore.setState({
      markLinesReceived: async (id: string, received: unknown) => void marked.push([id, received]),
    } as never);
    usePrintersStore.setState({
      kitchenStations: [{ id: "s1", name: "Hot", active: true, isDefault: true }] as never,
      kitchenPrinters: [],
    });
    // Three on the line, two already sent.
    usePosStore.setState({
      orderItems: [{ ...line, quantity: 3, sentQuantity: 2, totalPrice: 90 }],
    });
    await handleConfirmPayment([cash(90)], 0, false, undefined, "r1");
    expect(sent[0].order).toMatchObject({ status: "sent_to_kitchen" });
    await vi.waitFor(() => expect(marked).toHaveLength(1));
    expect(kitchen.sends).toHaveLength(1);
    expect(kitchen.sends[0].orderId).toBe(sent[0].orderId);
    expect(marked[0]).toEqual([sent[0].orderId, [expect.objectContaining({ quantity: 1 })]]);
  });

  it("writes a sale with nothing for the kitchen completed, and sends nothing", async () => {
    kitchen.sends.length = 0;
    usePrintersStore.setState({ kitchenStations: [], kitchenPrinters: [] });
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    expect(sent[0].order).toMatchObject({ status: "completed" });
    expect(kitchen.sends).toEqual([]);
  });

  it("keeps the points hold the route settled when it clears the cart", async () => {
    const release = vi.spyOn(loyaltyApi, "releaseRedeem").mockResolvedValue(undefined as never);
    usePosStore.setState({ liveOrderId: "live00000000001", loyaltyRedeemValue: 5 });
    await handleConfirmPayment([cash(25)], 0, false, undefined, "r1");
    expect(sent).toHaveLength(1);
    expect(usePosStore.getState().orderItems).toEqual([]);
    expect(release).not.toHaveBeenCalled();
  });

  it("ignores a second confirmation while one runs", async () => {
    const first = handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    await first;
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ create: true });
    expect(sent[0].order.status).toBe("completed");
  });

  it("confirms again after time-outs under the same sale identity, another payment under another", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    failures.push(new Error("checkout timed out"), new Error("checkout retry timed out"));
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    expect(usePosStore.getState().orderItems).toEqual([line]);
    failures.push(new Error("checkout timed out"));
    await handleConfirmPayment([{ ...cash(30), method: "card" }], 0, false, undefined, "r1");
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    const ids = sent.map((r) => [r.checkoutId, r.orderId]);
    expect(ids[1]).toEqual(ids[0]);
    expect(ids[2][0]).not.toBe(ids[0][0]);
    // Back to cash, the sale is the first attempt again: if that one landed, it counts once.
    expect(ids[3]).toEqual(ids[0]);
    expect(usePosStore.getState().orderItems).toEqual([]);

    // Answered, the same cart rung up again is a new sale.
    usePosStore.setState({ orderItems: [line] });
    await handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
    expect(sent[4].checkoutId).not.toBe(sent[3].checkoutId);
    expect(sent[4].orderId).not.toBe(sent[3].orderId);
  });
});

describe("quickPay", () => {
  const register = (status: CashRegister["status"]) =>
    ({ id: "r1", name: "Front", status, accept: ["cash"] }) as CashRegister;

  it("without an active register says so and opens the dialog", () => {
    useSettingsStore.setState({ autoCheckout: true });
    useCashRegisterStore.setState({ registers: [register("inactive")] });
    useCheckoutStore.setState({ paymentOpen: false });
    quickPay(true);
    expect(titles()).toEqual(["Error"]);
    expect(useCheckoutStore.getState().paymentOpen).toBe(true);
    expect(sent).toEqual([]);
  });

  it("pays the cart total at once into the first active register", async () => {
    useSettingsStore.setState({ autoCheckout: true, defaultPaymentMethod: "card" });
    useCashRegisterStore.setState({ registers: [register("active")] });
    quickPay(true);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toMatchObject({
      tenders: [{ method: "card", amount: 30, registerId: "r1" }],
      registerId: "r1",
    });
  });
});

describe("after the sale", () => {
  const opened = vi.fn(async () => {});
  const thanked = vi.fn();
  registerDeviceManagers({
    cashDrawer: async () => ({ open: opened }) as unknown as CashDrawerManager,
    customerDisplay: async () => ({ showSuccess: thanked }) as unknown as CustomerDisplayManager,
  });
  beforeEach(() => {
    opened.mockClear();
    thanked.mockClear();
    useSettingsStore.setState({ cashDrawerEnabled: true, cashDrawerOpenCondition: "cash_only" });
  });

  it.each([
    ["cash opens the drawer", [cash(20), { method: "card", amount: 10, registerId: "r1" }], 1],
    ["a single card tender does not", [{ method: "card", amount: 30, registerId: "r1" }], 0],
  ])("%s", async (_, tenders, opens) => {
    await handleConfirmPayment(tenders, 0, false, undefined, "r1");
    await vi.waitFor(() => expect(thanked).toHaveBeenCalled());
    expect(opened).toHaveBeenCalledTimes(opens);
    if (opens)
      expect(opened).toHaveBeenCalledWith(expect.objectContaining({ paymentMethod: "cash+card" }));
  });

  it("thanks with no change when 33 cash paid 30 and a tip of 3", async () => {
    await handleConfirmPayment([cash(33)], 3, false, undefined, "r1");
    await vi.waitFor(() => expect(thanked).toHaveBeenCalledWith(30, 0));
  });

  it.each([
    ["awaited with background printing off", false, true],
    ["left to run with background printing on", true, false],
  ])("the receipt is %s", async (_, background, busy) => {
    flags.backgroundPrint = background;
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    useSettingsStore.setState({ autoPrintAfterPayment: true });
    try {
      const done = handleConfirmPayment([cash(30)], 0, false, undefined, "r1");
      await vi.waitFor(() => expect(receipts.printed).toHaveLength(1));
      let settled = false;
      void done.then(() => (settled = true));
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(settled).toBe(!busy);
      expect(useCheckoutStore.getState().processing).toBe(busy);
      receipts.finish();
      await done;
      await vi.waitFor(() =>
        expect(error).toHaveBeenCalledWith("[POS] Auto-print failed:", expect.any(Error)),
      );
      // Only the background print tells the cashier; the awaited one is logged.
      expect(titles().includes("Warning")).toBe(background);
    } finally {
      receipts.printed.length = 0;
      delete flags.backgroundPrint;
      useSettingsStore.setState({ autoPrintAfterPayment: false });
    }
  });
});
