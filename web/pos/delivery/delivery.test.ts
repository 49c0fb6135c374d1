import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useToastStore } from "../../shell/providers/toast";
import type { CartLine } from "../orders/cartLines";
import type { CheckoutRequest } from "../checkout/checkoutApi";
import type { Order } from "../orders/orderTypes";

await vi.hoisted(async () =>
  (await import("../../shell/testing/pageStorage")).installPageStorage(),
);

const sent = vi.hoisted(() => [] as CheckoutRequest[]);
vi.mock("../checkout/checkoutApi", () => ({
  checkoutApi: {
    checkout: async (request: CheckoutRequest) => {
      sent.push(request);
      return {
        order: { ...request.order, id: request.orderId, orderNumber: "260305#0007" },
        duplicate: false,
        claims: [],
        table: null,
      };
    },
  },
}));

// The kitchen takes every pending line, as the kitchen send then tells the cart.
vi.mock("../checkout/kitchenSend", () => ({
  handleSendToKitchen: async () => {
    const { usePosStore } = await import("../state/usePosStore");
    const pos = usePosStore.getState();
    pos.markItemsAsSent(pos.orderItems.filter((l) => l.kitchenStatus !== "sent"));
  },
}));

const delivery = await import("./delivery");
const { usePosStore } = await import("../state/usePosStore");
const { useOrdersStore } = await import("../orders/useOrdersStore");
const { useDeliveryStore, deliveryRisk, checkDeliveryPreconditions, needsDeliveryContact } =
  delivery;

const line = {
  cartId: "l1",
  id: "p1",
  name: "Tagine",
  quantity: 1,
  basePrice: 50,
  totalPrice: 50,
  selectedAddons: [],
} as unknown as CartLine;
const initialPos = usePosStore.getState();
const initialFlow = useDeliveryStore.getState();
const nadia = { id: "c1", name: "Nadia", status: "active" };
const ali = { id: "d1", name: "Ali", phone: "0612345678" };
const titles = () => useToastStore.getState().toasts.map((t) => t.title);
const past = (status: string, fields: Partial<Order> = {}) =>
  ({
    id: Math.random().toString(36),
    orderType: "delivery",
    customerId: "c1",
    status,
    ...fields,
  }) as Order;

beforeEach(() => {
  sent.length = 0;
  usePosStore.setState(
    { ...initialPos, orderItems: [line], orderType: "delivery", selectedLivreur: ali },
    true,
  );
  useDeliveryStore.setState(initialFlow, true);
  useOrdersStore.setState({ orders: [] });
  useToastStore.setState({ toasts: [] });
  useSettingsStore.setState({
    requireDriverForDelivery: false,
    requireCustomerForDelivery: false,
    customerCancellationRiskLimit: 3,
    autoSendToKitchenAfterDelivery: false,
    autoPrintAfterConfirmDelivery: false,
    autoPrintAfterPayment: false,
  });
  useCashRegisterStore.setState({ syncRegisters: async () => {} });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("a customer's delivery record", () => {
  it("counts the customer's cancelled and completed deliveries only", () => {
    const orders = [
      past("cancelled"),
      past("cancelled", { customerId: null, customer: { id: "c1" } as Order["customer"] }),
      past("completed"),
      past("preparing"),
      past("cancelled", { orderType: "takeaway" }),
      past("cancelled", { customerId: "c2" }),
    ];
    expect(deliveryRisk(orders, "c1")).toEqual({ completed: 1, cancelled: 2 });
  });
});

describe("checkDeliveryPreconditions", () => {
  it.each([
    ["passes a walk-in", {}, {}, [], true, null],
    ["stops an empty cart", {}, { orderItems: [] }, [], false, null],
    [
      "asks for a driver",
      { requireDriverForDelivery: true },
      { selectedLivreur: null },
      [],
      false,
      "driverRequired",
    ],
    [
      "asks for a customer",
      { requireCustomerForDelivery: true },
      {},
      [],
      false,
      "customerRequired",
    ],
    [
      "passes 2 cancellations under a limit of 3",
      {},
      { selectedCustomer: nadia },
      ["cancelled", "cancelled"],
      true,
      null,
    ],
    [
      "warns at 3 cancellations",
      {},
      { selectedCustomer: nadia },
      ["cancelled", "cancelled", "cancelled"],
      false,
      "risk",
    ],
    [
      "warns always with a limit of 0",
      { customerCancellationRiskLimit: 0 },
      { selectedCustomer: nadia },
      [],
      false,
      "risk",
    ],
  ] as const)("%s", (_, settings, pos, history, passes, dialog) => {
    useSettingsStore.setState(settings);
    usePosStore.setState(pos as never);
    useOrdersStore.setState({ orders: history.map((s) => past(s)) });
    expect(checkDeliveryPreconditions()).toBe(passes);
    const flow = useDeliveryStore.getState();
    expect({
      driverRequired: flow.driverRequired,
      customerRequired: flow.customerRequired,
      risk: flow.risk !== null,
    }).toEqual({
      driverRequired: dialog === "driverRequired",
      customerRequired: dialog === "customerRequired",
      risk: dialog === "risk",
    });
  });
});

describe("the contact step", () => {
  it("is skipped for an online order whose guest left a full contact, asked for otherwise", () => {
    const online = {
      id: "o1",
      sourceType: "ONLINE",
      orderType: "delivery",
      customerName: "Sami",
      customerPhone: "0612345678",
      deliveryAddress: "1 Rue Verte",
    } as Order;
    usePosStore.setState({
      liveOrderId: "o1",
      currentOrderSource: "ONLINE",
      pendingOrders: [online],
    });
    expect(needsDeliveryContact(() => {})).toBe(false);
    usePosStore.setState({ pendingOrders: [{ ...online, deliveryAddress: "" }] });
    expect(needsDeliveryContact(() => {})).toBe(true);
    expect(useDeliveryStore.getState().contactInitial.phone).toBe("0612345678");
  });

  it("runs its step once after the dialog, and not at all when dismissed", () => {
    const next = vi.fn();
    expect(needsDeliveryContact(next)).toBe(true);
    delivery.dismissDeliveryContact();
    delivery.completeDeliveryContact({ type: "skip" });
    expect(next).not.toHaveBeenCalled();
    needsDeliveryContact(next);
    delivery.completeDeliveryContact({
      type: "guest",
      draft: { phone: " 0612345678 ", address: " 1 Rue " },
    });
    expect(useDeliveryStore.getState().captured).toEqual({
      name: "",
      phone: "0612345678",
      address: "1 Rue",
      notes: "",
    });
    delivery.completeDeliveryContact({ type: "skip" });
    expect(next).toHaveBeenCalledTimes(1);
  });
});

describe("confirmDelivery", () => {
  it("stores the lines the automatic kitchen send marked as sent", async () => {
    const writes: { id: string; items?: CartLine[] }[] = [];
    useOrdersStore.setState({
      updateOrderFull: async (id, partial) => {
        writes.push({ id, items: structuredClone(partial.items as CartLine[]) });
        return id;
      },
    });
    useSettingsStore.setState({ autoSendToKitchenAfterDelivery: true });
    usePosStore.setState({
      liveOrderId: "live00000000001",
      orderItems: [{ ...line, kitchenStatus: "pending" }],
    });
    const confirmed = await delivery.confirmDelivery();
    expect(confirmed?.id).toBe("live00000000001");
    const stored = writes.filter((w) => w.id === "live00000000001").at(-1);
    expect(stored?.items).toEqual([
      expect.objectContaining({ cartId: "l1", kitchenStatus: "sent", sentQuantity: 1 }),
    ]);
    expect(usePosStore.getState().orderItems).toEqual([]);
    // The empty cart's save, held back during the send, runs now rather than in the next case.
    await usePosStore.getState()._flushPersist();
  });
});

describe("Confirm & Pay", () => {
  const cash = (amount: number) => ({ method: "cash", amount, registerId: "r1" });

  it.each([
    ["no register", [cash(50)], false, undefined, "", "No Register Selected"],
    ["no tender above 0", [cash(0)], false, undefined, "r1", "No Payment Amount"],
    ["a term without customer", [], true, new Date(), "r1", "Customer Required"],
  ] as const)(
    "refuses %s before anything is written",
    async (_, tenders, term, due, register, title) => {
      await delivery.confirmDeliveryPayment([...tenders], 0, term, due, register);
      expect(sent).toEqual([]);
      expect(titles()).toEqual([title]);
    },
  );

  it("sends the delivery and its tenders to checkout as one sale, status preparing", async () => {
    usePosStore.setState({ selectedCustomer: nadia });
    useDeliveryStore.setState({ paymentOpen: true });
    await delivery.confirmDeliveryPayment([cash(10)], 2, false, undefined, "r1");
    expect(sent).toHaveLength(1);
    const [request] = sent;
    expect(request).toMatchObject({ create: true, tip: 2, registerId: "r1", customerId: "c1" });
    expect(request.order).toMatchObject({
      status: "preparing",
      orderType: "delivery",
      total: 50,
      livreurId: "d1",
      paymentStatus: "partial",
      amountPaid: 10,
      balance: 42,
    });
    expect(usePosStore.getState().orderItems).toEqual([]);
    expect(useDeliveryStore.getState().paymentOpen).toBe(false);
  });

  it("the order's payment fields", () => {
    const t = (method: string, amount: number) => ({ method, amount, registerId: "r1" });
    expect(delivery.deliveryPaymentFields([t("cash", 30), t("card", 20)], 5, 50, false)).toEqual({
      paymentStatus: "paid",
      paymentMethod: "Split",
      amountPaid: 50,
      balance: 5,
    });
    expect(delivery.deliveryPaymentFields([], 0, 50, true)).toMatchObject({
      paymentStatus: "unpaid",
      paymentMethod: "term",
      balance: 50,
    });
  });
});
