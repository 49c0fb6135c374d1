import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, post, startServer, type TestServer, until } from "./server";
import { checkoutBody } from "./fixtures";

// Stock moves only through movements applied by the server in their own write: two terminals
// writing at once lose nothing, replays and second voids count once, and a stale page is refused.
let server: TestServer;
let admin: PocketBase;
let manager: PocketBase; // inventory.*
let managerTwin: PocketBase; // the same member on a second terminal
let cashier: PocketBase;
let registerId: string;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  const owner = { name: "Olga", role: "custom", role_key: "owner" };
  manager = await newMember(server, admin, "owner@quenzo.test", owner);
  managerTwin = await newMember(server, admin, "owner2@quenzo.test", owner);
  cashier = await newMember(server, admin, "cashier@quenzo.test", {
    name: "Carl",
    role: "cashier",
    role_key: "cashier",
  });
  registerId = (
    await admin.collection("cash_registers").create({
      name: "Main",
      initial_balance: 500,
      is_active: true,
      accept: ["cash"],
    })
  ).id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

async function ingredient(name: string, openingStock = 0, cost = 0): Promise<string> {
  const made = await manager
    .collection("ingredients")
    .create({ name, unit: "kg", stock: 999, cost: 999 });
  if (openingStock)
    await manager.collection("stock_movements").create({
      ingredient_id: made.id,
      type: "adjustment",
      direction: openingStock > 0 ? "in" : "out",
      qty: Math.abs(openingStock),
      unit_cost: cost,
      ref_type: "opening",
      reason: "opening_stock",
    });
  return made.id;
}
const stockOf = async (id: string) => (await admin.collection("ingredients").getOne(id)).stock;
const costOf = async (id: string) => (await admin.collection("ingredients").getOne(id)).cost;
const balance = async () =>
  (await admin.collection("cash_registers").getOne(registerId)).current_balance;
const supplier = async (name: string) =>
  (await manager.collection("suppliers").create({ name })).id;
const waste = (pb: PocketBase, id: string, qty: number) =>
  pb
    .collection("stock_movements")
    .create({ ingredient_id: id, type: "waste", qty, reason: "expired" });

function receiveBody(key: string, supplierId: string, items: unknown[], payment: unknown = null) {
  return {
    idempotencyKey: key,
    receipt: {
      supplierId,
      date: "2026-03-05T00:00:00.000Z",
      reference: "",
      supplierRef: "",
      note: "",
      paymentMethod: "cash",
      registerId,
      dueDate: "",
      items,
    },
    payment,
  };
}

describe("the ledger", () => {
  it("ignores stock and cost sent on create and starts an ingredient empty", async () => {
    const id = await ingredient("Salt");
    const stored = await admin.collection("ingredients").getOne(id);
    expect([stored.stock, stored.cost, stored.last_cost]).toEqual([0, 0, 0]);
    const err = await failure(manager.collection("ingredients").update(id, { stock: 4 }));
    expect(err.status).toBe(400);
    expect(err.response.data.stock.code).toBe("stock_read_only");
  });

  it("keeps every one of 2 × 100 waste movements written at once", async () => {
    const id = await ingredient("Flour", 500, 2);
    await Promise.all(
      Array.from({ length: 100 }, () => [
        waste(manager, id, 1),
        waste(managerTwin, id, 1.5),
      ]).flat(),
    );
    expect(await stockOf(id)).toBe(250);
    const rows = await admin
      .collection("stock_movements")
      .getFullList({ filter: `ingredient_id = "${id}" && type = "waste"` });
    expect(rows).toHaveLength(200);
    // Waste is valued at the server's cost and stamped with the signed-in member.
    expect(rows[0].unit_cost).toBe(2);
    expect(rows[0].user_id).toBe(manager.authStore.record!.id);
  });

  it("averages the cost of purchases, taking a purchase's cost into empty stock", async () => {
    const id = await ingredient("Oil", 10, 4);
    expect(await costOf(id)).toBe(4);
    const sup = await supplier("Oil Co");
    const out = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("avg-1", sup, [{ ingredientId: id, qty: 30, unitCost: 8 }]),
    );
    expect(out.status).toBe(200);
    const stored = await admin.collection("ingredients").getOne(id);
    expect([stored.stock, stored.cost, stored.last_cost, stored.last_supplier_id]).toEqual([
      40,
      7,
      8,
      sup,
    ]);
  });

  it("sums a period's consumption and waste for the overview, for those who may see stock", async () => {
    const from = new Date(Date.now() - 60_000).toISOString();
    const id = await ingredient("Saffron", 100, 3);
    await waste(manager, id, 2);
    await waste(managerTwin, id, 1);
    const to = new Date(Date.now() + 60_000).toISOString();
    const out = await post(manager, "/api/inventory/overview", { from, to });
    expect(out.status).toBe(200);
    expect(out.body.waste).toBeGreaterThanOrEqual(9);
    expect(out.body.recent.length).toBeLessThanOrEqual(8);
    expect(out.body.recent.slice(0, 2).map((m: { qty: number }) => m.qty)).toEqual([1, 2]);
    const later = await post(manager, "/api/inventory/overview", {
      from: to,
      to: new Date(Date.now() + 120_000).toISOString(),
    });
    expect([later.body.waste, later.body.recent]).toEqual([0, []]);
    expect((await post(cashier, "/api/inventory/overview", { from, to })).status).toBe(403);
    expect((await post(manager, "/api/inventory/overview", { from: "soon", to })).status).toBe(400);
  });

  it("refuses a second opening entry and what a page may not write", async () => {
    const id = await ingredient("Rice", 3);
    const again = await failure(
      manager.collection("stock_movements").create({
        ingredient_id: id,
        type: "adjustment",
        qty: 1,
        ref_type: "opening",
      }),
    );
    expect(again.status).toBe(409);
    for (const type of ["consume", "receive", "adjustment"]) {
      const err = await failure(
        manager
          .collection("stock_movements")
          .create({ ingredient_id: id, type, qty: 1, ref_type: "manual" }),
      );
      expect(err.status).toBe(403);
    }
    expect((await failure(waste(cashier, id, 1))).status).toBe(403);
    // A cashier cannot even see the ingredient it would write.
    expect((await failure(cashier.collection("ingredients").update(id, { stock: 0 }))).status).toBe(
      404,
    );
    expect((await failure(waste(manager, id, 0))).status).toBe(400);
    const [movement] = await admin
      .collection("stock_movements")
      .getFullList({ filter: `ingredient_id = "${id}"` });
    expect(
      (await failure(manager.collection("stock_movements").update(movement.id, { qty: 9 }))).status,
    ).toBe(403);
    expect(await stockOf(id)).toBe(3);
  });

  it("refuses to delete an ingredient or supplier still named, as referenced", async () => {
    const id = await ingredient("Sugar", 1);
    const err = await failure(manager.collection("ingredients").delete(id));
    expect(err.status).toBe(400);
    expect(err.response.data.ri).toBeTruthy();
    const sup = await supplier("Named");
    await manager.collection("ingredients").create({ name: "Pepper", supplier_id: sup });
    expect(
      (await failure(manager.collection("suppliers").delete(sup))).response.data.ri,
    ).toBeTruthy();
    const free = await ingredient("Unused");
    await manager.collection("ingredients").delete(free);
  });
});

describe("corrections and counts", () => {
  it("moves stock to the target and refuses a stale expected stock, writing nothing", async () => {
    const id = await ingredient("Milk", 10, 1);
    const ok = await post(manager, "/api/inventory/adjust", {
      ingredientId: id,
      target: 7,
      expectedStock: 10,
      reason: "spill",
    });
    expect(ok.status).toBe(200);
    expect(await stockOf(id)).toBe(7);
    const stale = await post(managerTwin, "/api/inventory/adjust", {
      ingredientId: id,
      target: 12,
      expectedStock: 10,
      reason: "late",
    });
    expect(stale.status).toBe(409);
    expect(stale.body.data).toMatchObject({
      code: "stock_changed",
      stocks: { [id]: 7 },
    });
    expect(await stockOf(id)).toBe(7);
    const bad = await post(manager, "/api/inventory/adjust", {
      ingredientId: "nope",
      target: 1,
      expectedStock: 0,
      reason: "x",
    });
    expect([bad.status, bad.body.data.code]).toEqual([400, "unknown_ingredient"]);
  });

  it("finalizes a count with one movement per changed line, or nothing when stale", async () => {
    const a = await ingredient("Eggs", 12);
    const b = await ingredient("Butter", 5);
    const stale = await post(manager, "/api/inventory/counts/finalize", {
      items: [
        { ingredientId: a, theoretical: 12, physical: 10 },
        { ingredientId: b, theoretical: 4, physical: 4 },
      ],
    });
    expect(stale.status).toBe(409);
    expect(stale.body.data.stocks).toEqual({ [b]: 5 });
    const ok = await post(manager, "/api/inventory/counts/finalize", {
      note: "monthly",
      items: [
        { ingredientId: a, theoretical: 12, physical: 10, reason: "broken" },
        { ingredientId: b, theoretical: 5, physical: 5 },
      ],
    });
    expect(ok.status).toBe(200);
    expect(ok.body.count.status).toBe("finalized");
    expect(ok.body.count.items).toHaveLength(2);
    expect([await stockOf(a), await stockOf(b)]).toEqual([10, 5]);
    const moves = await admin
      .collection("stock_movements")
      .getFullList({ filter: `ref_id = "${ok.body.count.id}"` });
    expect(moves.map((m) => [m.ref_type, m.direction, m.qty, m.reason])).toEqual([
      ["count", "out", 2, "broken"],
    ]);
    // Pages save drafts only.
    expect(
      (
        await failure(
          manager.collection("inventory_counts").create({ status: "finalized", items: [] }),
        )
      ).status,
    ).toBe(403);
    expect((await manager.collection("inventory_counts").create({ items: [] })).status).toBe(
      "draft",
    );
  });
});

describe("consumption by sales", () => {
  async function product(track = true): Promise<string> {
    return (
      await admin.collection("products").create({
        name: "Burger",
        price: 9,
        track_inventory: track,
        variants: [{ id: "v-big", name: "Big", price: 11 }],
        addons: [{ id: "a-cheese", name: "Cheese", price: 1 }],
      })
    ).id;
  }
  async function recipe(productId: string, links: unknown[]) {
    const out = await post(manager, "/api/recipes/replace", {
      productId,
      links,
    });
    expect(out.status).toBe(200);
    return out.body.links;
  }

  it("deducts base, variant and add-on lines once, when two terminals complete one order", async () => {
    const bun = await ingredient("Bun", 100);
    const beef = await ingredient("Beef", 100, 5);
    const cheese = await ingredient("Cheese", 100);
    const burger = await product();
    await recipe(burger, [
      { ownerType: "product", ownerId: burger, ingredientId: bun, qty: 1 },
      { ownerType: "product", ownerId: burger, ingredientId: beef, qty: 0.15 },
      { ownerType: "variant", ownerId: "v-big", ingredientId: beef, qty: 0.1 },
      {
        ownerType: "supplement",
        ownerId: "a-cheese",
        ingredientId: cheese,
        qty: 0.02,
      },
    ]);
    const order = await admin.collection("orders").create({
      status: "pending",
      total: 24,
      items: [
        {
          id: burger,
          quantity: 2,
          selectedVariant: { id: "v-big" },
          selectedAddons: [{ id: "a-cheese" }],
        },
        { id: "untracked", quantity: 1 },
      ],
    });
    await Promise.all([
      manager.collection("orders").update(order.id, { status: "completed" }),
      managerTwin.collection("orders").update(order.id, { status: "completed" }),
    ]);
    await admin.collection("orders").update(order.id, { status: "served" });
    await admin.collection("orders").update(order.id, { status: "completed" });
    const consumed = await admin
      .collection("stock_movements")
      .getFullList({ filter: `ref_id = "${order.id}"` });
    expect(consumed).toHaveLength(3);
    expect(
      consumed.every(
        (m) => m.type === "consume" && m.ref_type === "order" && m.direction === "out",
      ),
    ).toBe(true);
    expect([await stockOf(bun), await stockOf(beef), await stockOf(cheese)]).toEqual([
      98, 99.5, 99.96,
    ]);
    expect(consumed.find((m) => m.ingredient_id === beef)!.value).toBe(2.5);
  });

  it("publishes each movement and moved ingredient as reading it answers, sale and receipt alike", async () => {
    const flour = await ingredient("Flour", 50, 1.25);
    const salt = await ingredient("Salt", 10);
    const bread = await product();
    await recipe(bread, [
      { ownerType: "product", ownerId: bread, ingredientId: flour, qty: 0.35 },
      { ownerType: "product", ownerId: bread, ingredientId: salt, qty: 2 },
    ]);
    const published = new Map<string, Record<string, unknown>>();
    const keep = (e: { action: string; record: Record<string, unknown> }) =>
      published.set(`${e.record.collectionName}:${e.record.id}`, e.record);
    await admin.collection("stock_movements").subscribe("*", keep);
    await admin.collection("ingredients").subscribe("*", keep);
    const order = await admin.collection("orders").create({
      status: "pending",
      total: 18,
      items: [{ id: bread, quantity: 3 }],
    });
    await manager.collection("orders").update(order.id, { status: "completed" });
    const received = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("publish-1", await supplier("Mill"), [
        { ingredientId: flour, qty: 12.5, unitCost: 0.8 },
        { ingredientId: salt, qty: 4, unitCost: 3 },
      ]),
    );
    expect(received.status).toBe(200);
    const movements = await admin.collection("stock_movements").getFullList({
      filter: `ref_id = "${order.id}" || ref_id = "${received.body.receiptId}"`,
    });
    expect(movements).toHaveLength(4);
    const expected = [
      ...movements,
      await admin.collection("ingredients").getOne(flour),
      await admin.collection("ingredients").getOne(salt),
    ];
    const key = (r: Record<string, unknown>) => `${r.collectionName}:${r.id}`;
    await until(
      () => expected.every((r) => JSON.stringify(published.get(key(r))) === JSON.stringify(r)),
      "every movement and ingredient published as read",
    );
    await admin.collection("stock_movements").unsubscribe();
    await admin.collection("ingredients").unsubscribe();
    for (const r of expected) expect(JSON.stringify(published.get(key(r)))).toBe(JSON.stringify(r));
  });

  it("keeps stock exact over 2 × 25 orders completed in parallel", async () => {
    const patty = await ingredient("Patty", 200);
    const burger = await product();
    await recipe(burger, [{ ownerType: "product", ownerId: burger, ingredientId: patty, qty: 1 }]);
    const orders = await Promise.all(
      Array.from({ length: 50 }, (_, i) =>
        admin.collection("orders").create({
          status: "pending",
          total: 9,
          items: [{ id: burger, quantity: (i % 3) + 1 }],
        }),
      ),
    );
    await Promise.all(
      orders.map((o, i) =>
        (i % 2 ? manager : managerTwin).collection("orders").update(o.id, { status: "completed" }),
      ),
    );
    const sold = orders.reduce((sum, _o, i) => sum + (i % 3) + 1, 0);
    expect(await stockOf(patty)).toBe(200 - sold);
  });

  it("takes stock once when two tills check out the same order", async () => {
    const dough = await ingredient("Dough", 50);
    const pizza = await product();
    await recipe(pizza, [{ ownerType: "product", ownerId: pizza, ingredientId: dough, qty: 0.25 }]);
    const items = [{ id: pizza, name: "Pizza", quantity: 2, basePrice: 8 }];
    const order = await admin
      .collection("orders")
      .create({ status: "pending", total: 16, items, source: "POS" });
    const checkout = (pb: PocketBase, n: number) =>
      post(
        pb,
        "/api/pos/checkout",
        checkoutBody({
          checkoutId: `stockcheckout0${n}`,
          orderId: order.id,
          create: false,
          order: {
            items,
            order_type: "takeaway",
            status: "completed",
            subtotal: 16,
            total: 16,
            source: "POS",
            updatedBy: `Olga:till-${n}`,
          },
          tenders: [{ method: "cash", amount: 16, registerId }],
          registerId,
          sessionId: `till-${n}`,
          texts: {
            pos_order_desc: "POS Order #{{orderNumber}}",
            pos_payment_note: "POS Payment for Order #{{orderNumber}}",
            current_user: "Current User",
          },
        }),
      );
    const answers = await Promise.all([checkout(manager, 1), checkout(managerTwin, 2)]);
    expect(answers.some((a) => a.status === 200)).toBe(true);
    const consumed = await admin
      .collection("stock_movements")
      .getFullList({ filter: `ref_type = "order" && ref_id = "${order.id}"` });
    expect(consumed.map((m) => [m.type, m.qty])).toEqual([["consume", 0.5]]);
    expect(await stockOf(dough)).toBe(49.5);
  });

  it("replaces a recipe whole, refuses a bad line without touching the old ones, drops it with its product", async () => {
    const salt = await ingredient("Sea salt");
    const soup = await product(false);
    await recipe(soup, [{ ownerType: "product", ownerId: soup, ingredientId: salt, qty: 0.01 }]);
    await recipe(soup, [{ ownerType: "product", ownerId: soup, ingredientId: salt, qty: 0.02 }]);
    const bad = await post(manager, "/api/recipes/replace", {
      productId: soup,
      links: [{ ownerType: "product", ownerId: soup, ingredientId: salt, qty: 0 }],
    });
    expect([bad.status, bad.body.data.code]).toEqual([400, "invalid_quantity"]);
    const lines = () =>
      admin.collection("recipe_links").getFullList({ filter: `product_id = "${soup}"` });
    expect((await lines()).map((l) => l.qty)).toEqual([0.02]);
    await admin.collection("products").delete(soup);
    expect(await lines()).toHaveLength(0);
  });

  it("replaces one add-on's lines alone in the owner form, stored without a product", async () => {
    const oil = await ingredient("Olive oil");
    const flakes = await ingredient("Flake salt");
    const pasta = await product(false);
    await recipe(pasta, [
      { ownerType: "product", ownerId: pasta, ingredientId: flakes, qty: 0.01 },
    ]);
    const extra = (await admin.collection("supplements").create({ name: "Extra oil", price: 1 }))
      .id;
    const owner = (pb: PocketBase, body: object) => post(pb, "/api/recipes/replace", body);
    const mine = { ownerType: "supplement", ownerId: extra };
    expect(
      (
        await owner(manager, {
          ...mine,
          links: [{ ingredientId: oil, qty: 0.05 }],
        })
      ).status,
    ).toBe(200);
    const second = await owner(manager, {
      ...mine,
      links: [
        { ingredientId: oil, qty: 0.1 },
        // The owner form writes every line for its own owner.
        {
          ownerType: "product",
          ownerId: pasta,
          ingredientId: flakes,
          qty: 0.02,
        },
      ],
    });
    expect(second.status).toBe(200);
    const linesOf = (filter: string) =>
      admin.collection("recipe_links").getFullList({ filter, sort: "qty" });
    expect(
      (await linesOf(`owner_id = "${extra}"`)).map((l) => [l.owner_type, l.product_id, l.qty]),
    ).toEqual([
      ["supplement", "", 0.02],
      ["supplement", "", 0.1],
    ]);
    expect((await linesOf(`product_id = "${pasta}"`)).map((l) => l.qty)).toEqual([0.01]);

    const refusals: [PocketBase, object, number, string][] = [
      [manager, { ownerType: "table", ownerId: extra, links: [] }, 400, "invalid_owner"],
      [manager, { ownerType: "supplement", links: [] }, 400, "invalid_owner"],
      [manager, { ownerType: "supplement", ownerId: "nope", links: [] }, 400, "unknown_owner"],
      [manager, { ...mine, links: [{ ingredientId: oil, qty: 0 }] }, 400, "invalid_quantity"],
      [cashier, { ...mine, links: [] }, 403, "forbidden"],
    ];
    for (const [who, body, status, code] of refusals) {
      const answer = await owner(who, body);
      expect([answer.status, answer.body.data?.code]).toEqual([status, code]);
    }
    expect(await linesOf(`owner_id = "${extra}"`)).toHaveLength(2);
  });
});

describe("receiving and supplier money", () => {
  it("answers a replayed receive with the first receipt and refuses the key with another body", async () => {
    const id = await ingredient("Tomato");
    const sup = await supplier("Farm");
    const body = receiveBody("key-1", sup, [{ ingredientId: id, qty: 5, unitCost: 2 }]);
    const [a, b] = await Promise.all([
      post(manager, "/api/inventory/receive", body),
      post(managerTwin, "/api/inventory/receive", body),
    ]);
    expect([a.status, b.status]).toEqual([200, 200]);
    expect(a.body.receiptId).toBe(b.body.receiptId);
    expect(await stockOf(id)).toBe(5);
    const other = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("key-1", sup, [{ ingredientId: id, qty: 6, unitCost: 2 }]),
    );
    expect([other.status, other.body.data.code]).toEqual([409, "idempotency_key_reused"]);

    // After a lost answer the page asks by the draft's key which receipt it saved.
    const stored = await admin.collection("stock_receipts").getOne(a.body.receiptId);
    expect(
      await post(managerTwin, "/api/inventory/receive/landed", {
        idempotencyKey: "key-1",
      }),
    ).toEqual({
      status: 200,
      body: {
        landed: true,
        receiptId: a.body.receiptId,
        reference: stored.reference,
      },
    });
    expect(
      (
        await post(manager, "/api/inventory/receive/landed", {
          idempotencyKey: "key-none",
        })
      ).body,
    ).toEqual({ landed: false });
  });

  it.each([
    ["unknown ingredient", { ingredientId: "missing", qty: 1, unitCost: 1 }, "unknown_ingredient"],
    ["zero quantity", { qty: 0, unitCost: 1 }, "invalid_quantity"],
    ["negative cost", { qty: 1, unitCost: -1 }, "invalid_cost"],
  ])("refuses a receipt with a %s, writing nothing", async (_name, line, code) => {
    const id = await ingredient("Basil " + code);
    const out = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("bad-" + code, "", [{ ingredientId: id, ...line }]),
    );
    expect([out.status, out.body.data.code]).toEqual([400, code]);
    expect(await stockOf(id)).toBe(0);
  });

  it.each([
    ["supplier", { supplierId: "missing" }, "unknown_supplier"],
    ["register", { registerId: "missing" }, "unknown_register"],
  ])("refuses a receipt naming an unknown %s, writing nothing", async (_name, receipt, code) => {
    const id = await ingredient("Thyme " + code);
    const receiptsBefore = (await admin.collection("stock_receipts").getList(1, 1)).totalItems;
    const body = receiveBody("bad-" + code, "", [{ ingredientId: id, qty: 2, unitCost: 1 }]);
    const out = await post(manager, "/api/inventory/receive", {
      ...body,
      receipt: { ...body.receipt, ...receipt },
    });
    expect([out.status, out.body.data.code]).toEqual([400, code]);
    expect(await stockOf(id)).toBe(0);
    expect((await admin.collection("stock_receipts").getList(1, 1)).totalItems).toBe(
      receiptsBefore,
    );
  });

  it("refuses a used reference and proposes the highest number + 1", async () => {
    const id = await ingredient("Lemon");
    for (const [key, reference] of [
      ["r1", "RCV-9999"],
      ["r2", "RCV-10000"],
    ]) {
      const body = receiveBody(key, "", [{ ingredientId: id, qty: 1, unitCost: 1 }]);
      body.receipt.reference = reference;
      expect((await post(manager, "/api/inventory/receive", body)).status).toBe(200);
    }
    const used = receiveBody("r3", "", [{ ingredientId: id, qty: 1, unitCost: 1 }]);
    used.receipt.reference = "RCV-10000";
    const out = await post(manager, "/api/inventory/receive", used);
    expect([out.status, out.body.data.code]).toEqual([409, "reference_in_use"]);
    const next = await manager.send("/api/inventory/receipts/next-reference", {
      method: "GET",
    });
    expect(next.nextReference).toBe("RCV-10001");
  });

  it("pays at receiving: one allocation, one cash-out, the register lower by the amount", async () => {
    const id = await ingredient("Cream");
    const sup = await supplier("Dairy");
    const before = await balance();
    const out = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("pay-1", sup, [{ ingredientId: id, qty: 10, unitCost: 3 }], {
        amount: 20,
        method: "cash",
        registerId,
      }),
    );
    expect(out.status).toBe(200);
    const [payment] = await admin
      .collection("supplier_payments")
      .getFullList({ filter: `supplier_id = "${sup}"` });
    expect(payment.amount).toBe(20);
    const allocations = await admin
      .collection("supplier_payment_allocations")
      .getFullList({ filter: `payment_id = "${payment.id}"` });
    expect(allocations.map((a) => [a.receipt_id, a.amount])).toEqual([[out.body.receiptId, 20]]);
    const cash = await admin
      .collection("cash_transactions")
      .getFullList({ filter: `related_payment_id = "${payment.id}"` });
    expect(cash.map((c) => [c.type, c.amount, c.category])).toEqual([
      ["decaissement", 20, "supplier_payment"],
    ]);
    expect(await balance()).toBe(before - 20);
  });

  it("voids a payment once: one encaissement however often it is voided", async () => {
    const sup = await supplier("Voided");
    const before = await balance();
    const recorded = await post(manager, "/api/suppliers/payments/record", {
      supplierId: sup,
      amount: 15,
      method: "cash",
      registerId,
    });
    expect(recorded.status).toBe(200);
    const id = recorded.body.payment.id;
    const [a, b] = await Promise.all([
      post(manager, "/api/suppliers/payments/void", { id }),
      post(managerTwin, "/api/suppliers/payments/void", { id }),
    ]);
    expect([a.body.changed, b.body.changed].sort()).toEqual([false, true]);
    const rows = await admin
      .collection("cash_transactions")
      .getFullList({ filter: `related_payment_id = "${id}"` });
    expect(rows.map((r) => r.type).sort()).toEqual(["decaissement", "encaissement"]);
    expect(await balance()).toBe(before);
    expect(
      (
        await post(cashier, "/api/suppliers/payments/record", {
          supplierId: sup,
          amount: 1,
        })
      ).status,
    ).toBe(403);
  });

  it("refuses allocations to another supplier's receipt or above the amount", async () => {
    const id = await ingredient("Yeast");
    const mine = await supplier("Mine");
    const theirs = await supplier("Theirs");
    const r = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("alloc", theirs, [{ ingredientId: id, qty: 1, unitCost: 50 }]),
    );
    const foreign = await post(manager, "/api/suppliers/payments/record", {
      supplierId: mine,
      amount: 10,
      allocations: [{ receiptId: r.body.receiptId, amount: 10 }],
    });
    expect([foreign.status, foreign.body.data.code]).toEqual([400, "invalid_allocation"]);
    const over = await post(manager, "/api/suppliers/payments/record", {
      supplierId: theirs,
      amount: 10,
      allocations: [{ receiptId: r.body.receiptId, amount: 11 }],
    });
    expect([over.status, over.body.data.code]).toEqual([400, "allocation_exceeds"]);
    expect(
      await admin.collection("supplier_payments").getFullList({
        filter: `supplier_id = "${mine}" || supplier_id = "${theirs}"`,
      }),
    ).toHaveLength(0);
  });

  it("two terminals paying one receipt never take it past its open amount", async () => {
    const id = await ingredient("Saffron");
    const sup = await supplier("Spices");
    const r = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("open-1", sup, [{ ingredientId: id, qty: 1, unitCost: 50 }]),
    );
    const pay = (pb: PocketBase) =>
      post(pb, "/api/suppliers/payments/record", {
        supplierId: sup,
        amount: 30,
        allocations: [{ receiptId: r.body.receiptId, amount: 30 }],
      });
    const answers = await Promise.all([pay(manager), pay(managerTwin)]);
    expect(answers.map((a) => a.status).sort()).toEqual([200, 409]);
    expect(answers.find((a) => a.status === 409)!.body.data.code).toBe(
      "allocation_exceeds_receipt",
    );
    const allocations = await admin
      .collection("supplier_payment_allocations")
      .getFullList({ filter: `receipt_id = "${r.body.receiptId}"` });
    expect(allocations.map((a) => a.amount)).toEqual([30]);
  });

  it("trims the newest allocation when a receipt is edited down, and reverses a cancel once", async () => {
    const id = await ingredient("Ham");
    const sup = await supplier("Deli");
    const r = await post(
      manager,
      "/api/inventory/receive",
      receiveBody("edit-1", sup, [{ ingredientId: id, qty: 10, unitCost: 10 }]),
    );
    const receiptId = r.body.receiptId;
    for (const amount of [50, 30])
      await post(manager, "/api/suppliers/payments/record", {
        supplierId: sup,
        amount,
        allocations: [{ receiptId, amount }],
      });
    const edited = await post(manager, "/api/inventory/receipts/edit", {
      id: receiptId,
      items: [{ ingredientId: id, qty: 6, unitCost: 10 }],
    });
    expect(edited.status).toBe(200);
    expect(edited.body.receipt.total_value).toBe(60);
    expect(await stockOf(id)).toBe(6);
    const amounts = async () =>
      (
        await admin.collection("supplier_payment_allocations").getFullList({
          filter: `receipt_id = "${receiptId}"`,
          sort: "created,id",
        })
      ).map((a) => a.amount);
    expect(await amounts()).toEqual([50, 10]);
    const [c1, c2] = await Promise.all([
      post(manager, "/api/inventory/receipts/cancel", { id: receiptId }),
      post(managerTwin, "/api/inventory/receipts/cancel", { id: receiptId }),
    ]);
    expect([c1.status, c2.status].sort()).toEqual([200, 409]);
    expect([c1, c2].find((c) => c.status === 409)!.body.data.code).toBe("already_cancelled");
    expect(await stockOf(id)).toBe(0);
    expect(await amounts()).toEqual([]);
    expect(
      (
        await post(
          cashier,
          "/api/inventory/receive",
          receiveBody("c", "", [{ ingredientId: id, qty: 1 }]),
        )
      ).status,
    ).toBe(403);
    expect((await failure(cashier.collection("stock_receipts").create({ items: [] }))).status).toBe(
      403,
    );
  });
});

// Last: a rollover empties the ledger of every test above.
describe("a new fiscal exercise", () => {
  async function rollover(carry: Record<string, boolean>) {
    await post(manager, "/api/cash-drawer/set-pin", { pin: "2468" });
    const preview = await post(manager, "/api/admin/exercise/preview");
    return post(manager, "/api/admin/exercise/rollover", {
      newName: `year ${Date.now()}`,
      carry,
      archiveFile: "/tmp/quenzo-stock-exercise.qbk",
      pin: "2468",
      expectedActiveExerciseId: preview.body.activeId,
      confirm: "NEW EXERCISE",
    });
  }

  it("reopens supplier balances and stock at their closing figures, through one opening entry", async () => {
    const id = await ingredient("Carried", 8, 2.5);
    const sup = (
      await manager.collection("suppliers").create({ name: "Owed", opening_balance: 50 })
    ).id;
    await post(
      manager,
      "/api/inventory/receive",
      receiveBody("year-1", sup, [{ ingredientId: id, qty: 2, unitCost: 40 }]),
    );
    await post(manager, "/api/suppliers/payments/record", {
      supplierId: sup,
      amount: 20,
    });
    const open = await admin.collection("orders").getFullList({ filter: `status != "completed"` });
    for (const o of open) await admin.collection("orders").update(o.id, { status: "completed" });
    const out = await rollover({});
    expect(out.status).toBe(200);
    expect((await admin.collection("suppliers").getOne(sup)).opening_balance).toBe(110);
    expect(await stockOf(id)).toBe(10);
    const moves = await admin
      .collection("stock_movements")
      .getFullList({ filter: `ingredient_id = "${id}"` });
    expect(moves.map((m) => [m.ref_type, m.qty])).toEqual([["opening", 10]]);
    expect((await admin.collection("stock_receipts").getList(1, 1)).totalItems).toBe(0);

    expect((await rollover({ supplierBalances: false, inventoryQty: false })).status).toBe(200);
    expect((await admin.collection("suppliers").getOne(sup)).opening_balance).toBe(0);
    expect(await stockOf(id)).toBe(0);
  });
});
