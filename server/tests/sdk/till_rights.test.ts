// The till's rights on the real data server: a member of each predefined role writes an order
// through the records API as the till would; a guarded change is refused, naming the right, and
// changes nothing, unless the role holds that right.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, startServer, until, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { currentUserOf, useUserStore } from "../../../web/shell/access/userStore";
import { usePosStore } from "../../../web/pos/state/usePosStore";

let server: TestServer;
let admin: PocketBase;
const members: Record<string, PocketBase> = {};
let pizza: string;
let soup: string;

const ROLES = ["cashier", "waiter", "kitchen", "accountant", "manager", "admin", "owner"];
const HOLDERS: Record<string, string[]> = {
  "sales.cart.price_override": ["manager", "admin", "owner"],
  "sales.cart.discount_override": ["manager", "admin", "owner"],
  "sales.cart.remove_item": ["cashier", "waiter", "manager", "admin", "owner"],
  "sales.cart.clear": ["cashier", "manager", "admin", "owner"],
};

type Line = Record<string, unknown>;
const line = (
  cartId: string,
  product: string,
  basePrice: number,
  quantity = 1,
  sent = 0,
): Line => ({
  cartId,
  id: product,
  name: product,
  basePrice,
  quantity,
  sentQuantity: sent,
  kitchenStatus: sent >= quantity ? "sent" : "pending",
  selectedAddons: [],
  totalPrice: basePrice * quantity,
});

const order = (items: Line[], discount = 0) => {
  const subtotal = items.reduce((s, l) => s + (l.totalPrice as number), 0);
  return {
    items,
    order_type: "takeaway",
    status: "pending",
    payment_status: "unpaid",
    source: "POS",
    subtotal,
    discount,
    discount_type: "$",
    discount_value: discount,
    total: subtotal - discount,
    applied_promotions: [],
  };
};

interface Change {
  name: string;
  right: string;
  message: string;
  /** The stored order an update starts from; absent: the change is a create. */
  stored?: () => Record<string, unknown>;
  write: () => Record<string, unknown>;
}

const sentPizza = () => line("a", pizza, 10, 2, 2);
const changes = (): Change[] => [
  {
    name: "create with a lowered unit price",
    right: "sales.cart.price_override",
    message: "You cannot change price.",
    write: () => order([line("a", pizza, 6)]),
  },
  {
    name: "update repricing a line",
    right: "sales.cart.price_override",
    message: "You cannot change price.",
    stored: () => order([line("a", pizza, 10)]),
    write: () => order([line("a", pizza, 6)]),
  },
  {
    name: "create with a manual discount",
    right: "sales.cart.discount_override",
    message: "You do not have permission to apply discounts.",
    write: () => order([line("a", pizza, 10)], 3),
  },
  {
    name: "update adding a manual discount",
    right: "sales.cart.discount_override",
    message: "You do not have permission to apply discounts.",
    stored: () => order([line("a", pizza, 10)]),
    write: () => order([line("a", pizza, 10)], 3),
  },
  {
    name: "update removing a line the kitchen has",
    right: "sales.cart.remove_item",
    message: "You do not have permission to remove items.",
    stored: () => order([sentPizza(), line("b", soup, 4.5)]),
    write: () => order([line("b", soup, 4.5)]),
  },
  {
    name: "update lowering a line the kitchen has",
    right: "sales.cart.remove_item",
    message: "You do not have permission to remove items.",
    stored: () => order([sentPizza()]),
    write: () => order([{ ...sentPizza(), quantity: 1, sentQuantity: 1, totalPrice: 10 }]),
  },
  {
    name: "update emptying the order",
    right: "sales.cart.clear",
    message: "You do not have permission to clear the cart.",
    stored: () => order([line("a", pizza, 10), line("b", soup, 4.5)]),
    write: () => ({ ...order([]), discount_value: 0 }),
  },
];

const table = () =>
  changes().flatMap((change) => ROLES.map((role) => [change.name, role] as const));

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  // Seven members sign in at once: their password checks take a while on a busy machine.
  await Promise.all(
    ROLES.map(async (role) => {
      members[role] = await newMember(server, admin, `${role}@quenzo.test`, {
        name: role,
        role: "custom",
        role_key: role,
      });
    }),
  );
  pizza = (await admin.collection("products").create({ name: "Pizza", price: 10 })).id;
  soup = (await admin.collection("products").create({ name: "Soup", price: 4.5 })).id;
}, 120_000);

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const count = async () => (await admin.collection("orders").getList(1, 1)).totalItems;
const kept = (record: Record<string, unknown>) => ({
  items: record.items,
  discount: record.discount,
  subtotal: record.subtotal,
});

describe("each role and each guarded change", () => {
  it.each(table())("%s as %s", async (name, role) => {
    const change = changes().find((c) => c.name === name)!;
    const holds = HOLDERS[change.right].includes(role);
    const who = members[role];
    const write = change.write();
    if (!change.stored) {
      const before = await count();
      if (holds) {
        const made = await who.collection("orders").create(write);
        expect(kept(await admin.collection("orders").getOne(made.id))).toEqual(kept(write));
        return;
      }
      const err = await failure(who.collection("orders").create(write));
      expect([err.status, err.response.data?.error, err.response.data?.right]).toEqual([
        403,
        "forbidden",
        change.right,
      ]);
      expect(err.response.message).toBe(change.message);
      expect(await count()).toBe(before);
      return;
    }
    const stored = await admin.collection("orders").create(change.stored());
    if (holds) {
      await who.collection("orders").update(stored.id, write);
      expect(kept(await admin.collection("orders").getOne(stored.id))).toEqual(kept(write));
      return;
    }
    const err = await failure(who.collection("orders").update(stored.id, write));
    expect([err.status, err.response.data?.right]).toEqual([403, change.right]);
    expect(err.response.message).toBe(change.message);
    const after = await admin.collection("orders").getOne(stored.id);
    expect([kept(after), after.updated]).toEqual([kept(stored), stored.updated]);
  });
});

describe("what the till does without those rights", () => {
  it("a waiter adds a variant with its price, an add-on at its supplement's price, and more of a line", async () => {
    const pasta = await admin.collection("products").create({
      name: "Pasta",
      price: 9,
      variants: [{ id: "big", name: "Big", price: 12 }],
    });
    const cheese = await admin.collection("supplements").create({ name: "Cheese", price: 1.5 });
    const big = {
      ...line("v", pasta.id, 12),
      selectedVariant: { id: "big", name: "Big", price: 12 },
      selectedAddons: [{ id: cheese.id, name: "Cheese", price: 1.5 }],
      totalPrice: 13.5,
    };
    const waiter = members.waiter;
    const made = await waiter.collection("orders").create(order([big]));
    await waiter
      .collection("orders")
      .update(made.id, order([{ ...big, quantity: 2, totalPrice: 27 }, line("b", soup, 4.5)]));
    expect((await admin.collection("orders").getOne(made.id)).items).toHaveLength(2);
  });

  it("a waiter adds a line to an order a manager discounted, and removes a line never sent", async () => {
    const stored = await members.manager.collection("orders").create({
      ...order([line("a", pizza, 10), line("b", soup, 4.5)], 1.45),
      discount_type: "%",
      discount_value: 10,
    });
    const grown = [line("a", pizza, 10), line("b", soup, 4.5), line("c", pizza, 10)];
    await members.waiter.collection("orders").update(stored.id, {
      ...order(grown, 2.45),
      discount_type: "%",
      discount_value: 10,
    });
    await members.waiter.collection("orders").update(stored.id, {
      ...order([line("a", pizza, 10)], 1),
      discount_type: "%",
      discount_value: 10,
    });
    expect((await admin.collection("orders").getOne(stored.id)).discount).toBe(1);
  });

  it("a cashier picks a customer who has a discount of their own", async () => {
    const regular = await admin
      .collection("customers")
      .create({ name: "Regular", status: "active", default_discount: 10 });
    const made = await members.cashier.collection("orders").create({
      ...order([line("a", pizza, 10)], 1),
      customer_id: regular.id,
      discount_type: "%",
      discount_value: 10,
    });
    expect(made.discount).toBe(1);
  });

  it("a promotion on offer explains its discount; one switched off or made up does not", async () => {
    const promotion = await admin.collection("promotions").create({
      name: "Lunch",
      type: "discount_fixed",
      isActive: true,
      config: { value: 2 },
    });
    const claimed = (id: string) => ({
      ...order([line("a", pizza, 10)], 2),
      discount_value: 0,
      applied_promotions: [{ promotionId: id, name: "Lunch", discountAmount: 2 }],
    });
    await members.cashier.collection("orders").create(claimed(promotion.id));
    const off = await admin.collection("promotions").create({
      name: "Winter",
      type: "discount_fixed",
      isActive: false,
      config: { value: 2 },
    });
    for (const id of [off.id, "made-up"]) {
      const err = await failure(members.cashier.collection("orders").create(claimed(id)));
      expect(err.response.data?.right).toBe("sales.cart.discount_override");
    }
  });

  it("the order editor changes a price under the invoice edit right", async () => {
    const editor = await newMember(server, admin, "editor@quenzo.test", {
      name: "Editor",
      role: "custom",
      role_key: "cashier",
      permission_overrides: { grant: ["sales.invoices.edit"], revoke: [] },
    });
    const stored = await admin.collection("orders").create(order([line("a", pizza, 10)]));
    const repriced = order([line("a", pizza, 8)]);
    const err = await failure(editor.collection("orders").update(stored.id, repriced));
    expect(err.response.data?.right).toBe("sales.cart.price_override");
    const marked = { ...repriced, updatedBy: "Editor:order_edit" };
    const cashier = await failure(members.cashier.collection("orders").update(stored.id, marked));
    expect(cashier.response.data?.right).toBe("sales.cart.price_override");
    await editor.collection("orders").update(stored.id, marked);
    expect((await admin.collection("orders").getOne(stored.id)).subtotal).toBe(8);
  });

  it("an online order arrives with the shop's lines and figures; the same lines made up are refused", async () => {
    const shopLine = {
      ...line("o", "shop-item-7", 7.9),
      selectedVariant: { id: crypto.randomUUID(), name: "Big", price: 2 },
    };
    const online = { ...order([shopLine], 1.5), source: "ONLINE" };
    await admin.collection("cloud_orders").create({
      cloud_id: "cloud-1",
      status: "pending",
      payload: {},
    });
    await members.cashier.collection("orders").create({ ...online, cloud_order_id: "cloud-1" });
    const err = await failure(
      members.cashier.collection("orders").create({ ...online, cloud_order_id: "cloud-2" }),
    );
    expect(err.response.data?.right).toBe("sales.cart.price_override");
  });

  it("a kiosk order is approved with the kiosk's lines", async () => {
    await admin.collection("kiosk_orders").create({
      kiosk_order_number: "261217#K0001",
      status: "pending",
      total: 5,
    });
    const made = await members.cashier.collection("orders").create({
      ...order([line("k", "kiosk-item", 5)]),
      source: "KIOSK",
      order_number: "261217#K0001",
    });
    expect(made.order_number).toBe("261217#K0001");
  });
});

describe("the till's own cart", () => {
  it("a cashier sells a variant, gives the customer's own discount and takes off a line never sent", async () => {
    const cashier = members.cashier;
    pb.baseURL = server.url;
    pb.authStore.save(cashier.authStore.token, cashier.authStore.record);
    useUserStore.setState({
      currentUser: currentUserOf(cashier.authStore.record as Record<string, unknown>),
    });
    const store = () => usePosStore.getState();
    const large = { id: "large", name: "Large", price: 14 };
    const calzone = await admin
      .collection("products")
      .create({ name: "Calzone", price: 10, variants: [large] });
    store().addToCart(
      {
        id: calzone.id,
        name: "Calzone",
        price: 10,
        variants: [large],
      } as never,
      [],
      large,
    );
    await until(() => Boolean(store().liveOrderId), "the live order");
    store().addToCart({ id: soup, name: "Soup", price: 4.5 } as never);
    const regular = await admin
      .collection("customers")
      .create({ name: "Nadia", status: "active", default_discount: 10 });
    store().setSelectedCustomer({
      id: regular.id,
      name: "Nadia",
      status: "active",
      defaultDiscount: 10,
    } as never);
    await store()._flushPersist();
    const soupLine = store().orderItems.find((l) => l.id === soup)!;
    store().removeFromCart(soupLine.cartId);
    await store()._flushPersist();
    const stored = await admin.collection("orders").getOne(store().liveOrderId!);
    expect([
      stored.items.map((l: { id: string }) => l.id),
      stored.customer_id,
      stored.discount,
    ]).toEqual([[calzone.id], regular.id, 1.4]);
    pb.authStore.clear();
  });
});
