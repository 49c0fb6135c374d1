// The pages' calls that follow an order into the ledger and the customer accounts, against the
// real data server: an edited order's movements follow its total, a cancelled one's leave with
// the registers restored, guest orders are adopted, the balance is computed, and a customer still
// named by an order or a payment is kept and explained.
import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
  type MockInstance,
} from "vitest";
import type PocketBase from "pocketbase";
import { signInOwner, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { useCashRegisterStore } from "../../../web/cash/useCashRegisterStore";
import { customersApi } from "../../../web/customers/customersApi";
import { useCustomerStore } from "../../../web/customers/useCustomerStore";
import { ordersApi } from "../../../web/pos/orders/ordersApi";
import { useOrdersStore } from "../../../web/pos/orders/useOrdersStore";
import { parseRIError } from "../../../web/shell/deleteGuard/parseRIError";

let server: TestServer;
let admin: PocketBase;
let till: string;

const cash = () => useCashRegisterStore.getState();

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await signInOwner(server, admin, pb);
  await cash().addRegister({
    name: "Front",
    initialBalance: 100,
    status: "active",
  });
  till = cash().registers.find((r) => r.name === "Front")!.id;
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

// The follow-ups swallow their failures into a warning: none may appear. (The stores' stored
// copies have no storage here, which zustand warns about.)
let warned: MockInstance<typeof console.warn>;
beforeEach(() => {
  warned = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  const ours = warned.mock.calls.filter((call) => !String(call[0]).startsWith("[zustand"));
  vi.restoreAllMocks();
  expect(ours).toEqual([]);
});

const stored = async () => {
  const r = await admin.collection("cash_registers").getOne(till);
  return { balance: r.current_balance, in: r.total_in };
};

const amounts = async (orderId: string) =>
  (
    await admin.collection("cash_transactions").getFullList({
      filter: `related_order_id = "${orderId}"`,
      sort: "created,id",
    })
  ).map((m) => m.amount);

/** An order of `total` with sales of `tenders`, oldest first, written as the server writes them. */
async function paidOrder(total: number, tenders: number[], tip = 0) {
  const order = await ordersApi.create({
    sourceType: "POS",
    status: "pending",
    total,
    tip,
  });
  for (const amount of tenders)
    await admin.collection("cash_transactions").create({
      register_id: till,
      type: "encaissement",
      operation_type: "sale",
      amount,
      related_order_id: order.id,
      is_system_generated: true,
    });
  await Promise.all([useOrdersStore.getState().syncOrders(), cash().syncRegisters()]);
  return useOrdersStore.getState().orders.find((o) => o.id === order.id)!;
}

describe("an order's movements follow its edits", () => {
  it("an edited total: the oldest movement takes the total less the others", async () => {
    const before = await stored();
    const order = await paidOrder(30, [20, 10]);
    expect(await stored()).toEqual({
      balance: before.balance + 30,
      in: before.in + 30,
    });

    const edited = await useOrdersStore.getState().updateOrder({ ...order, total: 25 });
    expect(await amounts(order.id)).toEqual([15, 10]);
    expect(await stored()).toEqual({
      balance: before.balance + 25,
      in: before.in + 25,
    });

    // Below the others' sum the oldest stops at zero.
    // The next edit starts from the order as stored.
    await useOrdersStore.getState().updateOrder({ ...edited, total: 4 });
    expect(await amounts(order.id)).toEqual([0, 10]);
  });

  it("a tip paid with the order stays in its movements after an edit", async () => {
    const order = await paidOrder(30, [35], 5);
    await useOrdersStore.getState().updateOrder({ ...order, total: 25 });
    expect(await amounts(order.id)).toEqual([30]);
  });

  it("a cancelled order's movements are removed and the register is as before", async () => {
    const before = await stored();
    const order = await paidOrder(18, [12, 6]);
    await useOrdersStore.getState().updateOrder({ ...order, status: "cancelled" });
    expect(await amounts(order.id)).toEqual([]);
    expect(await stored()).toEqual(before);
    expect(cash().transactions.some((m) => m.relatedOrderId === order.id)).toBe(false);
    expect(cash().registers.find((r) => r.id === till)!.currentBalance).toBe(before.balance);
  });
});

describe("customer accounts on the orders", () => {
  const customer = (name: string, phone = "") =>
    useCustomerStore.getState().addCustomer({ name, phone, status: "active" });

  it("adopts the named order and the guest orders sharing the phone, never another customer's", async () => {
    const guest = await customer("Nadia", "+44 7700 900123");
    const other = await customer("Omar");
    const order = (fields: Record<string, unknown>) =>
      ordersApi.create({
        sourceType: "POS",
        status: "pending",
        total: 5,
        ...fields,
      });
    const named = await order({});
    const national = await order({ customerPhone: "07700 900123" });
    const spaced = await order({ customerPhone: "7700-900-123" });
    const owned = await order({
      customerPhone: "07700 900123",
      customerId: other,
    });

    const answer = await customersApi.adoptGuestOrders(guest, "+44 7700 900123", named.id);
    expect(answer.adopted).toBe(3);
    const owners = await Promise.all(
      [named, national, spaced, owned].map(async (o) => (await ordersApi.getById(o.id)).customerId),
    );
    expect(owners).toEqual([guest, guest, guest, other]);
  });

  it("the balance is the one the server keeps: sales not on term owe on the order alone", async () => {
    const id = await customer("Karim");
    await admin.collection("customers").update(id, { opening_balance: 5 });
    const a = await ordersApi.create({
      sourceType: "POS",
      customerId: id,
      total: 40,
      tip: 2.5,
    });
    await ordersApi.create({ sourceType: "POS", customerId: id, total: 10.1 });
    await ordersApi.create({
      sourceType: "POS",
      customerId: id,
      total: 99,
      status: "cancelled",
    });
    await admin.collection("payments").create({
      order_id: a.id,
      customer_id: id,
      amount: 30.2,
      method: "cash",
    });
    // The opening 5.00: none of these sales is on term, the payment names its order, and the
    // cancelled order counts nothing.
    const stored = await admin.collection("customers").getOne(id);
    expect(stored.current_balance).toBe(5);
    expect(await customersApi.calculateBalance(id)).toBe(5);
    expect(await customersApi.calculateBalance(id, a.id)).toBe(5);
  });

  it.each([
    ["an order", "orders"],
    ["a payment", "payments"],
  ])("a customer named by %s is kept and explained; named by nothing, deleted", async (_n, by) => {
    const held = await customer(`Held by ${by}`);
    const order = await ordersApi.create({
      sourceType: "POS",
      total: 3,
      customerId: by === "orders" ? held : null,
    });
    if (by === "payments")
      await admin.collection("payments").create({
        order_id: order.id,
        customer_id: held,
        amount: 3,
        method: "cash",
      });

    const refusal = await useCustomerStore
      .getState()
      .deleteCustomer(held)
      .catch((error: unknown) => error);
    expect(parseRIError(refusal).blocked).toBe(true);
    expect((refusal as { data: { data: { ri: unknown } } }).data.data.ri).toEqual({ [by]: true });
    expect(console.error).not.toHaveBeenCalled();
    expect((await admin.collection("customers").getOne(held)).id).toBe(held);

    const free = await customer(`Free of ${by}`);
    await useCustomerStore.getState().deleteCustomer(free);
    expect(useCustomerStore.getState().getCustomer(free)).toBeUndefined();
    await expect(admin.collection("customers").getOne(free)).rejects.toMatchObject({ status: 404 });
  });
});
