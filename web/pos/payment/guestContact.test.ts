import { beforeEach, describe, expect, it, vi } from "vitest";
import { describeInZones } from "../../shell/testing/timeZones";
import type { OrderInput } from "../orders/orderTypes";

const customers = vi.hoisted(() => ({
  list: [] as { id: string; name: string; phone: string }[],
  addCustomer: vi.fn(async (_c: unknown) => "new-1"),
  adopt: vi.fn(async (..._args: unknown[]): Promise<Record<string, unknown>> => ({ adopted: 3 })),
}));
vi.mock("../../customers/useCustomerStore", () => ({
  useCustomerStore: {
    getState: () => ({ customers: customers.list, addCustomer: customers.addCustomer }),
  },
}));
vi.mock("../../customers/customersApi", () => ({
  customersApi: { adoptGuestOrders: customers.adopt },
}));
const syncOrders = vi.hoisted(() => vi.fn(async () => {}));
vi.mock("../orders/useOrdersStore", () => ({
  useOrdersStore: { getState: () => ({ syncOrders }) },
}));

const guest = await import("../state/guestContact");
const { generateWhatsAppInvoiceUrl } = await import("./whatsappInvoice");
const { visibleSupplementsFor } = await import("../state/visibleSupplements");

beforeEach(() => {
  customers.list = [];
  customers.addCustomer.mockClear();
  customers.adopt.mockClear();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describeInZones("phones and guests", () => {
  it.each([
    ["+44 7700 900123", "07700 900123", true],
    ["98765", "098765", false],
    ["98765", "9-87-65", true],
    ["", "", false],
    ["+213 555 12 34 56", "0555123456", true],
  ])("%s and %s match: %s", (a, b, same) => {
    expect(guest.phonesMatch(a, b)).toBe(same);
  });

  it.each<[string, OrderInput, "linked" | "guest" | "walkin"]>([
    ["a till order with a name only", { customerName: "Ali", sourceType: "POS" }, "walkin"],
    [
      "a till order with a phone",
      { customerName: "Ali", customerPhone: "0555", sourceType: "POS" },
      "guest",
    ],
    ["a delivery address alone", { deliveryAddress: "3 rue Haute" }, "guest"],
    ["an online order with a name", { customerName: "Ali", sourceType: "ONLINE" }, "guest"],
    ["any order with a customer", { customerId: "c1", customerPhone: "0555" }, "linked"],
  ])("%s is %s", (_name, order, kind) => {
    expect(guest.resolveOrderCustomer(order).kind).toBe(kind);
  });

  it("a linked view reads the found customer before the order's fields", () => {
    const view = guest.resolveOrderCustomer(
      { customerId: "c1", customerName: "Old", customerPhone: "1", deliveryCity: "Oran" },
      [{ id: "c1", name: "Nadia", phone: "0555", address: { street: " 3 rue ", city: "Alger" } }],
    );
    expect(view).toMatchObject({
      name: "Nadia",
      phone: "0555",
      address: "3 rue, Alger",
      city: "Alger",
    });
  });

  it.each<[string, OrderInput, boolean | null]>([
    [
      "a takeaway with a 10-digit phone",
      {
        sourceType: "ONLINE",
        orderType: "takeaway",
        customerName: "A",
        customerPhone: "0555123456",
        deliveryAddress: "x",
      },
      false,
    ],
    [
      "a delivery with 8 digits",
      {
        sourceType: "ONLINE",
        orderType: "delivery",
        customerPhone: "05551234",
        deliveryAddress: "x",
      },
      false,
    ],
    [
      "a delivery with 9 digits",
      {
        sourceType: "ONLINE",
        orderType: "delivery",
        customerPhone: "055512345",
        deliveryAddress: "x",
      },
      true,
    ],
    ["a till order", { sourceType: "POS", customerPhone: "055512345" }, null],
    ["an online order with nothing", { sourceType: "ONLINE", orderType: "delivery" }, null],
  ])("online contact of %s: complete %s", (_name, order, complete) => {
    const contact = guest.adoptOnlineGuestContact(order);
    expect(contact === null ? null : contact.complete).toBe(complete);
    if (order.orderType === "takeaway") expect(contact?.contact.address).toBe("");
  });
});

describe("customer-creation policy", () => {
  const online: OrderInput = {
    sourceType: "ONLINE",
    customerName: "Sara",
    customerPhone: "+213 555 12 34 56",
  };

  it("links a customer whose phone matches and creates none", async () => {
    customers.list = [{ id: "c7", name: "Sara B.", phone: "0555123456" }];
    const order = await guest.applyCustomerCreationPolicy(online, "always");
    expect(order).toMatchObject({ customerId: "c7", customerName: "Sara B." });
    expect(customers.addCustomer).not.toHaveBeenCalled();
  });

  it.each(["never", "ask", "registered_only"])("%s leaves the order as it is", async (policy) => {
    expect(await guest.applyCustomerCreationPolicy(online, policy)).toBe(online);
  });

  it("without a phone, or when the creation fails, the order passes as a guest", async () => {
    const noPhone = { ...online, customerPhone: " " };
    expect(await guest.applyCustomerCreationPolicy(noPhone, "always")).toBe(noPhone);
    customers.addCustomer.mockRejectedValueOnce(new Error("denied"));
    expect(await guest.applyCustomerCreationPolicy(online, "always")).toBe(online);
  });

  it("creates an active regular customer with the delivery address", async () => {
    const order = await guest.applyCustomerCreationPolicy(
      { ...online, customerName: "", deliveryCity: "Oran" },
      "always",
    );
    expect(order.customerId).toBe("new-1");
    expect(customers.addCustomer.mock.calls[0][0]).toMatchObject({
      name: "Online customer",
      address: { street: "", city: "Oran", notes: "" },
      status: "active",
      type: "regular",
      orders: 0,
    });
  });

  it("saving a guest with an existing customer creates none; a missing count is 0", async () => {
    customers.adopt.mockResolvedValueOnce({});
    const saved = await guest.saveGuestAsCustomer(
      { phone: "0555", orderId: "o1" },
      { name: "x" },
      "c3",
    );
    expect(saved).toEqual({ customerId: "c3", adopted: 0 });
    expect(customers.adopt).toHaveBeenCalledWith("c3", "0555", "o1");
    expect(customers.addCustomer).not.toHaveBeenCalled();
    expect(syncOrders).toHaveBeenCalled();
  });
});

describeInZones("WhatsApp invoice", () => {
  const decoded = (url: string) => decodeURIComponent(url.split("?text=")[1]);

  it("is no link for a number of 7 digits", () => {
    expect(generateWhatsAppInvoiceUrl({ orderNumber: "1" }, "555-0199")).toBe("");
  });

  it("writes the invoice line by line", () => {
    const url = generateWhatsAppInvoiceUrl(
      {
        orderNumber: "260305#0004",
        customerName: "Nadia",
        customer: {
          id: "c",
          name: "",
          phone: "0555",
          address: { street: "3 rue Haute", city: "Oran" },
          currentBalance: 0,
        },
        items: [
          {
            name: "Pizza",
            quantity: 2,
            basePrice: 4.5,
            selectedVariant: { name: "Large" },
            selectedAddons: [{ name: "Olives" }, { name: "Extra cheese" }],
            note: "well done",
          },
          {
            name: "Soup",
            quantity: 1,
            basePrice: 3,
            variant: "Small",
            addons: [{ name: "Bread" }],
          },
          { name: "Tea", quantity: 1, totalPrice: 1.2 },
        ],
        subtotal: 10.2,
        discount: 0,
        tax: 0.5,
        total: 10.7,
        note: "ring twice",
      },
      "+213 555 12 34 56",
      "€",
    );
    expect(url.startsWith("https://wa.me/213555123456?text=")).toBe(true);
    expect(decoded(url)).toBe(
      [
        "*📦 ORDER_INVOICE #260305#0004*",
        "--------------------------",
        "👤 *Customer:* Nadia",
        "📞 *Phone:* 0555",
        "📍 *Address:* 3 rue Haute, Oran",
        "--------------------------",
        "🔹 *2x Pizza* (Large) - €9.00",
        "   + Olives",
        "   + Extra cheese",
        "   _Note: well done_",
        "🔹 *1x Soup* (Small) - €3.00",
        "   + Bread",
        "🔹 *1x Tea* - €1.20",
        "--------------------------",
        "*Subtotal:* €10.20",
        "*Tax:* €0.50",
        "*TOTAL: €10.70*",
        "--------------------------",
        "📝 *Note:* ring twice",
        "",
        "_Generated by Quenzo POS_",
      ].join("\n"),
    );
  });
});

describe("supplements for a product", () => {
  const all = [{ id: "a" }, { id: "b" }, { id: "c" }];
  it.each([
    [{ supplementIds: ["c", "a"] }, ["a", "c"]],
    [{ supplementIds: [] }, []],
    [{}, []],
  ])("%j offers %j", (product, ids) => {
    expect(visibleSupplementsFor(all, product).map((s) => s.id)).toEqual(ids);
  });
});
