// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  cloudLineToCartLine,
  cloudOrderToTillOrder,
  cloudPaymentMethod,
} from "./cloudOrderMapping";
import { installKioskScanListener } from "./kioskScanListener";
import { usePosStore } from "../state/usePosStore";
import { useToastStore } from "../../shell/providers/toast";

describe("an online order as a till order", () => {
  it.each([
    ["cash_on_delivery", false, "cash"],
    ["  card  ", false, "card"],
    ["Card_Online", true, "card"],
    ["Split", false, "Split"],
    ["bitcoin", true, "other"],
    ["bitcoin", false, undefined],
    [undefined, false, undefined],
  ])("payment method %j (paid %s) is %j", (method, paid, expected) => {
    expect(cloudPaymentMethod(method, paid)).toBe(expected);
  });

  it("weighs a 0.75 line as one line of weight 0.75 and adds its add-ons once", () => {
    const line = cloudLineToCartLine({
      product_id: 7,
      name: "Cheese",
      qty: 0.75,
      base_price: 20,
      is_weight: true,
      weight_unit: "kg",
      supplements: [{ name: "Bag", price: "0.5" }],
    });
    expect(line).toMatchObject({ id: "7", quantity: 1, weight: 0.75, isWeight: true });
    expect(line.totalPrice).toBe(15.5);
    const counted = cloudLineToCartLine({
      qty: 2,
      base_price: 3,
      addons: [{ name: "x", price: 1 }],
    });
    expect([counted.quantity, counted.totalPrice]).toEqual([2, 8]);
    expect(cloudLineToCartLine({ qty: 2, base_price: 3, line_total: 5 }).totalPrice).toBe(5);
  });

  it.each([
    ["pickup", "takeaway"],
    ["delivery", "delivery"],
    ["dine_in", "dine-in"],
    ["curbside", "takeaway"],
  ])("order type %s is %s", (type, expected) => {
    expect(cloudOrderToTillOrder({ order_type: type }).orderType).toBe(expected);
  });

  it("keeps the service's ids and figures, an unnamed customer as Online customer", () => {
    const order = cloudOrderToTillOrder({
      id: 42,
      order_number: "W-9",
      total: "12.5",
      delivery_notes: "ring twice",
      payment_status: "paid",
      promotion: [{ id: "p1", name: "Ten", amount: 2, code: "TEN" }],
    });
    expect(order).toMatchObject({
      cloudOrderId: "42",
      cloudOrderNumber: "W-9",
      total: 12.5,
      customerName: "Online customer",
      deliveryNotes: "ring twice",
      paymentStatus: "paid",
      paymentMethod: "other",
      status: "pending",
      sourceType: "ONLINE",
    });
    expect(order.appliedPromotions?.[0]).toMatchObject({ promotionId: "p1", couponCode: "TEN" });
  });
});

describe("the kiosk scan listener", () => {
  const until = async (done: () => boolean) => {
    for (let i = 0; i < 100 && !done(); i++) await new Promise((r) => setTimeout(r, 5));
  };
  let pressed = 0;
  let stop: () => void;
  const opened: string[] = [];
  const shortcuts: string[] = [];
  const shortcut = (e: KeyboardEvent) => shortcuts.push(e.key);
  // Each key carries the time it was pressed; `heard(i)` is the page's clock when the i-th key
  // reaches the handler, which falls behind when the page is busy.
  const type = (text: string, gap: number, heard?: (i: number) => number) => {
    [...text, "Enter"].forEach((key, i) => {
      pressed += gap;
      const event = new KeyboardEvent("keydown", { key, cancelable: true });
      Object.defineProperty(event, "timeStamp", { value: pressed });
      vi.spyOn(performance, "now").mockReturnValue(heard ? heard(i) : pressed);
      window.dispatchEvent(event);
    });
  };

  beforeEach(() => {
    opened.length = 0;
    shortcuts.length = 0;
    useToastStore.setState({ toasts: [] });
    const kioskOrders = [{ id: "rec1set", kioskOrderNumber: "260305#K0001" } as never];
    // A miss asks the data server again; here it answers the same list.
    usePosStore.setState({ kioskOrders, syncKioskOrders: async () => {} });
    stop = installKioskScanListener((id) => opened.push(id));
    window.addEventListener("keydown", shortcut);
  });
  afterEach(() => {
    stop();
    window.removeEventListener("keydown", shortcut);
    vi.restoreAllMocks();
  });

  it("opens the order of a scanned reference, its keys after the prefix kept from the shortcuts", async () => {
    type("KIOSK:rec1set", 10);
    await until(() => opened.length > 0);
    expect(opened).toEqual(["rec1set"]);
    expect(shortcuts.join("")).toBe("KIOSK:");
  });

  it("finds the order by its kiosk number too, and says when none matches", async () => {
    type("kiosk: 260305#K0001 ", 10);
    type("KIOSK:nothing", 10);
    await until(() => useToastStore.getState().toasts.length > 0);
    expect(opened).toEqual(["rec1set"]);
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Kiosk order not found",
      description: "nothing",
      variant: "destructive",
    });
  });

  // Keys held up by a busy page reach the handler together, later than they were pressed.
  const stalledAfterPrefix = (i: number) => (i < 6 ? i * 10 : 400 + i);
  const allAtOnce = (i: number) => 5000 + i;
  it.each([
    ["a scan heard as it is typed", ["rec1set"], 10, undefined],
    [
      "a scan the page was too busy to hear for 400 ms after its prefix",
      ["rec1set"],
      10,
      stalledAfterPrefix,
    ],
    ["keys typed 150 ms apart", [], 150, undefined],
    ["keys typed 150 ms apart and heard all at once", [], 150, allAtOnce],
  ])("%s opens %j", async (_, expected, gap, heard) => {
    type("KIOSK:rec1set", gap, heard);
    if (expected.length > 0) await until(() => opened.length > 0);
    else expect(shortcuts).toContain("Enter");
    expect(opened).toEqual(expected);
  });
});
