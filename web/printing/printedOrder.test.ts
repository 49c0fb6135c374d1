import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cashRegistersApi } from "../cash/cashRegistersApi";
import { testMovement } from "../cash/testing/movement";
import { customersApi } from "../customers/customersApi";
import { useCustomerStore, type Customer } from "../customers/useCustomerStore";
import { kioskOrdersApi, type KioskOrder } from "../pos/state/kioskOrdersApi";
import type { LoyaltySettings } from "../pos/loyalty/loyaltySettingsApi";
import { useLoyaltyStore } from "../pos/loyalty/useLoyaltyStore";
import {
  withStoredTenders,
  loyaltyTicketFields,
  preparePrintedOrder,
  resolveTicketCustomer,
  withRealCustomerBalance,
  type PrintableOrder,
} from "./printedOrder";

const customer = (fields: Partial<Customer>) => ({ id: "c1", name: "Amel", ...fields }) as Customer;

function loyalty(fields: Partial<LoyaltySettings> = {}) {
  useLoyaltyStore.setState({
    settings: {
      enabled: true,
      showOnReceipt: true,
      printRemainingPoints: true,
      earnRate: 0.1,
      ...fields,
    } as LoyaltySettings,
  });
}

beforeEach(() => {
  useCustomerStore.setState({ customers: [] });
  useLoyaltyStore.setState({ settings: null });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("resolveTicketCustomer", () => {
  it.each<[string, PrintableOrder, unknown]>([
    ["a walk-in with nothing else prints no customer", { customerName: "Walk-in" }, null],
    [
      "a guest named Walk-in prints a customer without a name",
      { customerName: " walk in ", customerPhone: "0555" },
      { id: "", name: "", phone: "0555" },
    ],
    [
      "the Arabic placeholders count as no name",
      { customerName: "زبون عابر", customerPhone: "0555" },
      { id: "", name: "", phone: "0555" },
    ],
    [
      "a delivery joins address, zone and city, then the notes after an em dash",
      {
        customerName: "Yanis",
        deliveryAddress: "A",
        deliveryZone: "Z",
        deliveryNotes: "N",
        deliveryCity: "",
      },
      { id: "", name: "Yanis", phone: "", address: "A, Z — N" },
    ],
    [
      "blank notes add no dash",
      { deliveryAddress: "A", deliveryNotes: "  " },
      { id: "", name: "", phone: "", address: "A" },
    ],
  ])("%s", (_case, order, expected) => {
    expect(resolveTicketCustomer(order)).toEqual(expected);
  });

  it("takes the listed customer when the order's has no phone, and keeps the order's copy intact", () => {
    useCustomerStore.setState({ customers: [customer({ phone: "0661", email: "a@b.c" })] });
    const own = { id: "c1", name: "Amel" };
    const order = { customerId: "c1", customer: own, deliveryAddress: "Rue 5" };
    expect(resolveTicketCustomer(order)).toMatchObject({
      phone: "0661",
      email: "a@b.c",
      address: "Rue 5",
    });
    expect(own).toEqual({ id: "c1", name: "Amel" });
  });

  it("fills a linked customer's missing phone from the order", () => {
    const order = { customer: { id: "c9", name: "Lina" }, customerPhone: "0770" };
    expect(resolveTicketCustomer(order)).toEqual({ id: "c9", name: "Lina", phone: "0770" });
  });
});

describe("withRealCustomerBalance", () => {
  it("puts the computed balance on receipts and invoices only", async () => {
    const balance = vi.spyOn(customersApi, "calculateBalance").mockResolvedValue(125.5);
    const order = { customerId: "c1", customer: { id: "c1", name: "A", currentBalance: 3 } };
    expect((await withRealCustomerBalance(order, "invoice")).customer.currentBalance).toBe(125.5);
    expect((await withRealCustomerBalance(order, "kitchen")).customer.currentBalance).toBe(3);
    expect(balance).toHaveBeenCalledTimes(1);
    expect(balance).toHaveBeenCalledWith("c1");
    expect(order.customer.currentBalance).toBe(3);
  });

  it("asks nothing for a guest and keeps the customer when the lookup fails", async () => {
    const balance = vi.spyOn(customersApi, "calculateBalance").mockRejectedValue(new Error("down"));
    const guest = { customer: { id: "", name: "G" } };
    expect(await withRealCustomerBalance(guest, "receipt")).toBe(guest);
    expect(balance).not.toHaveBeenCalled();
    const linked = { customer: { id: "c2", name: "L", currentBalance: 7 } };
    expect(await withRealCustomerBalance(linked, "receipt")).toEqual(linked);
    expect(console.warn).toHaveBeenCalledWith(
      "[Printer] Failed to resolve real customer balance for ticket:",
      expect.any(Error),
    );
  });
});

describe("loyaltyTicketFields", () => {
  it("prints no earned points when none are stored (a term sale): 20 redeemed, 50 before, 30 after", () => {
    loyalty();
    useCustomerStore.setState({ customers: [customer({ loyaltyPoints: 50 })] });
    const order = {
      customerId: "c1",
      subtotal: 100,
      discount: 10,
      loyaltyPointsEarned: 0,
      loyaltyPointsRedeemed: 20,
    };
    expect(loyaltyTicketFields(order, "receipt")).toEqual({
      loyaltyEnabled: true,
      loyaltyPointsEarned: 0,
      loyaltyPointsRedeemed: 20,
      loyaltyPreviousBalance: 50,
      loyaltyNewBalance: 30,
      loyaltyAvailableBalance: 30,
    });
  });

  it("takes stored points as already in the customer's balance: 12 earned, 80 after", () => {
    loyalty();
    useCustomerStore.setState({ customers: [customer({ loyaltyPoints: 80 })] });
    const order = { customer: { id: "c1", name: "A" }, subtotal: 300, loyaltyPointsEarned: 12 };
    expect(loyaltyTicketFields(order, "invoice")).toMatchObject({
      loyaltyPointsEarned: 12,
      loyaltyPreviousBalance: 68,
      loyaltyNewBalance: 80,
    });
  });

  it.each<[string, () => void, PrintableOrder, string]>([
    ["loyalty off", () => loyalty({ enabled: false }), { customerId: "c1" }, "receipt"],
    ["not on receipts", () => loyalty({ showOnReceipt: false }), { customerId: "c1" }, "receipt"],
    ["no customer", () => loyalty(), { subtotal: 100 }, "receipt"],
    ["a kitchen ticket", () => loyalty(), { customerId: "c1" }, "kitchen"],
  ])("answers nothing with %s", (_case, setup, order, type) => {
    setup();
    expect(loyaltyTicketFields(order, type)).toBeNull();
  });

  it("leaves the balances out when remaining points are not printed", () => {
    loyalty({ printRemainingPoints: false });
    expect(
      loyaltyTicketFields({ customerId: "c1", subtotal: 10, loyaltyPointsEarned: 1 }, "receipt"),
    ).toEqual({
      loyaltyEnabled: true,
      loyaltyPointsEarned: 1,
      loyaltyPointsRedeemed: 0,
    });
  });
});

describe("preparePrintedOrder", () => {
  it("looks a kiosk order's number up, reads non-list items as none and leaves the order alone", async () => {
    const lookup = vi
      .spyOn(kioskOrdersApi, "getByOrderNumber")
      .mockResolvedValue({ kioskOrderNumber: "K-17" } as KioskOrder);
    const order = { orderNumber: "251215#K0003", sourceType: "KIOSK", items: "oops" };
    const printed = await preparePrintedOrder(order, "receipt");
    expect(printed).toMatchObject({ kioskOrderNumber: "K-17", items: [], customer: null });
    expect(lookup).toHaveBeenCalledWith("251215#K0003");
    expect(order).toEqual({ orderNumber: "251215#K0003", sourceType: "KIOSK", items: "oops" });
  });

  it("keeps a kiosk number the order has and prints no lookup failure", async () => {
    const lookup = vi.spyOn(kioskOrdersApi, "getByOrderNumber").mockRejectedValue(new Error("x"));
    const kept = await preparePrintedOrder({ sourceType: "KIOSK", kioskOrderNumber: "K-2" });
    expect(kept.kioskOrderNumber).toBe("K-2");
    const none = await preparePrintedOrder({ sourceType: "KIOSK", orderNumber: "n" });
    expect(none.kioskOrderNumber).toBeUndefined();
    expect(lookup).toHaveBeenCalledTimes(1);
  });

  it("names the ticket after the resolved customer, a placeholder as nobody", async () => {
    expect((await preparePrintedOrder({ customerName: "Walk-In" })).customerName).toBe("");
    const linked = await preparePrintedOrder(
      { customerName: "old", customer: { id: "c1", name: "Amel" } },
      "kitchen",
    );
    expect(linked.customerName).toBe("Amel");
  });
});

describe("withStoredTenders", () => {
  it("reads each tender of a split sale from its movements, a refund and a cash-out left out", async () => {
    const read = vi
      .spyOn(cashRegistersApi, "getTransactionsByOrderId")
      .mockResolvedValue([
        testMovement({ operationType: "refund", type: "decaissement", amount: 5 }),
        testMovement({ operationType: "sale", paymentMethod: "card", amount: 10.35 }),
        testMovement({ operationType: "sale", paymentMethod: "cash", amount: 10 }),
      ]);
    const printed = await withStoredTenders(
      { id: "o1", items: [], total: 20.35, customer: null, customerName: "" },
      "receipt",
    );
    expect(read).toHaveBeenCalledWith("o1");
    expect(printed.tenders).toEqual([
      { method: "cash", amount: 10 },
      { method: "card", amount: 10.35 },
    ]);
  });

  it("keeps the till's own tenders and reads nothing for a kitchen ticket", async () => {
    const read = vi.spyOn(cashRegistersApi, "getTransactionsByOrderId");
    const tenders = [{ method: "cash", amount: 20 }];
    expect(
      (
        await withStoredTenders(
          { id: "o1", items: [], tenders, customer: null, customerName: "" },
          "receipt",
        )
      ).tenders,
    ).toBe(tenders);
    await withStoredTenders({ id: "o1", items: [], customer: null, customerName: "" }, "kitchen");
    expect(read).not.toHaveBeenCalled();
  });
});
