import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, post, startServer, type TestServer } from "./server";
import { signInMembers, TILL_STAFF } from "./fixtures";

// The retail catalogue: item numbers and barcodes are the server's, stock and average cost move
// only with ledger rows, and a checkout is priced again, recorded once per client key and moves
// stock and register in its own transaction, whichever terminal sends it.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase; // every right
let cashier: PocketBase; // sells, parks and resumes; no price override, no discount
let otherTill: PocketBase; // a second terminal of the same rights
let settingsId: string;

const SELLER = ["erp.pos.sell", "erp.pos.suspend", "erp.products.view"];

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  const seller = {
    role_key: "cashier",
    permission_overrides: { grant: SELLER, revoke: [] },
  };
  ({ owner, cashier, otherTill } = await signInMembers(server, admin, {
    owner: TILL_STAFF.owner,
    cashier: { ...TILL_STAFF.cashier, ...seller },
    otherTill: { email: "till2@quenzo.test", name: "Tina", ...seller },
  }));
  settingsId = (await admin.collection("settings").getFullList())[0].id;
  await admin.collection("settings").update(settingsId, {
    erpEnabled: true,
    invoiceSettings: { taxRate: 0, showTax: false },
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

async function product(name: string, price: number, opening = 0, cost = 0) {
  const p = await owner.collection("erp_products").create({ name });
  const v = await owner
    .collection("erp_variants")
    .create({ product_id: p.id, name: "Default", price });
  if (opening > 0)
    await owner.collection("erp_stock_movements").create({
      variant_id: v.id,
      type: "receive",
      qty: opening,
      direction: "in",
      unit_cost: cost,
      value: opening * cost,
      ref_type: "opening",
    });
  return { product: p, variant: v };
}
const variant = (id: string) => admin.collection("erp_variants").getOne(id);
const register = async () => (await owner.collection("cash_registers").create({ name: "Till" })).id;
const balance = async (id: string) =>
  (await admin.collection("cash_registers").getOne(id)).current_balance;
const key = () => crypto.randomUUID();
/** A sale through the till's route under a key of its own. */
const checkout = (pb: PocketBase, over: Record<string, unknown>) =>
  post(pb, "/api/erp/checkout", sale({ clientKey: key(), ...over }));
const sale = <T extends Record<string, unknown>>(over: T) => ({
  discountType: "amount",
  discountValue: 0,
  taxRate: 0,
  taxEnabled: false,
  tip: 0,
  ...over,
});

describe("catalogue records", () => {
  it("numbers products by the server, distinct under 20 parallel creates, never as sent", async () => {
    const made = await Promise.all(
      Array.from({ length: 20 }, (_, i) =>
        owner.collection("erp_products").create({ name: `P${i}`, item_number: "7" }),
      ),
    );
    const numbers = made.map((p) => p.item_number);
    expect(new Set(numbers).size).toBe(20);
    expect(numbers.every((n) => /^\d+$/.test(n))).toBe(true);
    expect(made[0]).toMatchObject({ type: "stock", status: "active" });
  });

  it("keeps barcodes trimmed and unique ignoring case", async () => {
    const { variant: v } = await product("Shoe", 10);
    const b = await owner
      .collection("erp_barcodes")
      .create({ barcode: "  abc-1 ", variant_id: v.id });
    expect([b.barcode, b.pack_qty, b.barcode_type]).toEqual(["abc-1", 1, "CODE128"]);
    expect(
      (
        await failure(
          owner.collection("erp_barcodes").create({ barcode: "ABC-1", variant_id: v.id }),
        )
      ).status,
    ).toBe(400);
  });

  it("moves stock and average cost only with movements", async () => {
    const { variant: v } = await product("Sock", 3, 5, 2);
    const after = await variant(v.id);
    expect([after.stock, after.avg_cost]).toEqual([5, 2]);
    const moves = await owner.collection("erp_stock_movements").getFullList({
      filter: owner.filter("variant_id = {:v}", { v: v.id }),
    });
    expect(moves.map((m) => [m.qty, m.value, m.user_id])).toEqual([
      [5, 10, owner.authStore.record!.id],
    ]);
    await owner.collection("erp_stock_movements").create({
      variant_id: v.id,
      type: "receive",
      qty: 5,
      direction: "in",
      unit_cost: 4,
      ref_type: "opening",
    });
    expect((await variant(v.id)).avg_cost).toBe(3);
    expect(
      (await failure(owner.collection("erp_variants").update(v.id, { stock: 99 }))).status,
    ).toBe(400);
    for (const body of [
      {
        variant_id: v.id,
        type: "sale",
        qty: 1,
        direction: "out",
        ref_type: "sale",
      },
      {
        variant_id: v.id,
        type: "receive",
        qty: 0,
        direction: "in",
        ref_type: "opening",
      },
    ])
      expect([400, 403]).toContain(
        (await failure(owner.collection("erp_stock_movements").create(body))).status,
      );
    expect([403, 404]).toContain(
      (await failure(owner.collection("erp_stock_movements").delete(moves[0].id))).status,
    );
    expect((await variant(v.id)).stock).toBe(10);
  });

  it("keeps a variant with history and a category in use", async () => {
    const { variant: v } = await product("Hat", 3, 1, 1);
    expect((await failure(owner.collection("erp_variants").delete(v.id))).status).toBe(400);
    const cat = await owner.collection("erp_categories").create({ name: "Wear" });
    const p = await owner.collection("erp_products").create({ name: "Coat", category_id: cat.id });
    expect((await failure(owner.collection("erp_categories").delete(cat.id))).status).toBe(400);
    await owner.collection("erp_products").update(p.id, { category_id: "" });
    await owner.collection("erp_categories").delete(cat.id);
  });

  it("lets only the delete right archive, and an archived product only leave the archive", async () => {
    const editor = await newMember(server, admin, "editor@quenzo.test", {
      role: "custom",
      role_key: "cashier",
      permission_overrides: {
        grant: ["erp.products.view", "erp.products.edit"],
        revoke: [],
      },
    });
    const { product: p } = await product("Scarf", 5);
    await editor.collection("erp_products").update(p.id, { short_name: "Scf" });
    expect(
      (await failure(editor.collection("erp_products").update(p.id, { status: "archived" })))
        .status,
    ).toBe(403);
    await owner.collection("erp_products").update(p.id, { status: "archived" });
    expect(
      (await failure(owner.collection("erp_products").update(p.id, { name: "X" }))).status,
    ).toBe(400);
    await owner.collection("erp_products").update(p.id, { status: "active" });
  });

  it("shows each member only their own preferences", async () => {
    const mine = await cashier.collection("erp_user_prefs").create({
      user_id: cashier.authStore.record!.id,
      key: "products.view",
      value: { density: "compact" },
    });
    expect(await otherTill.collection("erp_user_prefs").getFullList()).toHaveLength(0);
    expect((await failure(otherTill.collection("erp_user_prefs").getOne(mine.id))).status).toBe(
      404,
    );
    expect(
      (
        await failure(
          otherTill.collection("erp_user_prefs").create({
            user_id: cashier.authStore.record!.id,
            key: "x",
            value: 1,
          }),
        )
      ).status,
    ).toBe(400);
  });
});

describe("catalogue routes", () => {
  it("answers the till's whole index at once, as the three lists give it, to a seller alone", async () => {
    const { variant: v } = await product("Index clog", 12);
    await owner
      .collection("erp_variants")
      .create({ product_id: v.product_id, name: "Large", price: 14.5 });
    await owner.collection("erp_barcodes").create({
      barcode: "INDEX-24",
      variant_id: v.id,
      pack_qty: 24,
      pack_price: 30,
    });
    const seller = await newMember(server, admin, "seller@quenzo.test", {
      role: "custom",
      role_key: "cashier",
      permission_overrides: { grant: ["erp.pos.sell"], revoke: [] },
    });
    const index = await seller.send("/api/erp/catalog/index", {
      method: "GET",
    });
    // Each kind is a flat list of values, fields.length per record; a variant names its product,
    // and a barcode its variant, by position in the kind before it.
    const records = (table: { fields: string[]; values: unknown[] }) =>
      Array.from({ length: table.values.length / table.fields.length }, (_, r) =>
        Object.fromEntries(
          table.fields.map((f, i) => [f, table.values[r * table.fields.length + i]]),
        ),
      );
    const lists = {
      products: await admin.collection("erp_products").getFullList({ sort: "name" }),
      variants: await admin.collection("erp_variants").getFullList(),
      barcodes: await admin.collection("erp_barcodes").getFullList(),
    };
    const refs: Record<string, [string, "products" | "variants"]> = {
      product: ["product_id", "products"],
      variant: ["variant_id", "variants"],
    };
    for (const kind of ["products", "variants", "barcodes"] as const) {
      const got = records(index[kind]);
      expect(got.map((r) => r.id)).toEqual(lists[kind].map((r) => r.id));
      const fields = index[kind].fields as string[];
      expect(got).toEqual(
        lists[kind].map((r) =>
          Object.fromEntries(
            fields.map((f) => {
              if (!refs[f]) return [f, (r as any)[f]];
              const [source, target] = refs[f];
              const at = lists[target].findIndex((t) => t.id === (r as any)[source]);
              expect(at).toBeGreaterThanOrEqual(0);
              return [f, at];
            }),
          ),
        ),
      );
    }
    expect(records(index.barcodes).find((b) => b.barcode === "INDEX-24")).toMatchObject({
      pack_qty: 24,
      pack_price: 30,
    });

    const stranger = await newMember(server, admin, "stranger@quenzo.test", {
      role: "custom",
      role_key: "cashier",
      permission_overrides: {
        grant: [],
        revoke: ["erp.pos.sell", "erp.products.view"],
      },
    });
    expect((await failure(stranger.send("/api/erp/catalog/index", { method: "GET" }))).status).toBe(
      403,
    );
  });

  it("rolls up variants and barcodes, leaves the archive out and counts the chips", async () => {
    const { product: p, variant: v } = await product("Rollup boot", 20, 2, 5);
    await owner.collection("erp_variants").update(v.id, { reorder_point: 3 });
    await owner.collection("erp_barcodes").create({ barcode: "ROLL-1", variant_id: v.id });
    const page = await post(owner, "/api/erp/catalog/page", {
      page: 1,
      perPage: 50,
      sort: { key: "name", direction: "asc" },
      search: "rollup",
      filters: {},
      withCount: true,
      asOf: "",
      since: "2000-01-01 00:00:00Z",
    });
    expect(page.status).toBe(200);
    expect(page.body.total).toBe(1);
    expect(page.body.rows[0]).toMatchObject({
      id: p.id,
      name: "Rollup boot",
      item_number: p.item_number,
      collectionName: "erp_products",
      variantCount: 1,
      barcodeCount: 1,
      totalStock: 2,
      minPrice: 20,
      stockValue: 10,
      avgUnitCost: 5,
      lowStockVariants: 1,
      unit: "pcs",
      unitMixed: false,
    });
    const byId = await post(owner, "/api/erp/catalog/page", { ids: [p.id] });
    expect(byId.body.rows.map((r: any) => r.id)).toEqual([p.id]);
    // Beside its figures, a row holds the product as the caller's own view of it answers it.
    const figures = [
      "variantCount",
      "barcodeCount",
      "totalStock",
      "minPrice",
      "maxPrice",
      "stockValue",
      "avgUnitCost",
      "outOfStockVariants",
      "lowStockVariants",
      "updated",
      "unit",
      "unitMixed",
    ];
    for (const who of [owner, admin]) {
      const row = (await post(who, "/api/erp/catalog/page", { ids: [p.id] })).body.rows[0];
      const own: Record<string, unknown> = {
        ...(await who.collection("erp_products").getOne(p.id)),
      };
      delete own.updated;
      expect(Object.keys(row).sort()).toEqual([...Object.keys(own), ...figures].sort());
      expect(row).toMatchObject(own);
    }
    await owner.collection("erp_products").update(p.id, { status: "archived" });
    const hidden = await post(owner, "/api/erp/catalog/page", {
      search: "rollup",
      withCount: true,
      filters: {},
    });
    expect(hidden.body.total).toBe(0);
    const chip = await post(owner, "/api/erp/catalog/page", {
      search: "rollup",
      withCount: true,
      filters: { chip: "archived" },
    });
    expect(chip.body.total).toBe(1);
    const facets = await post(owner, "/api/erp/catalog/facets", {
      filters: {},
      since: "2000-01-01 00:00:00Z",
    });
    expect(facets.body.chips.archived).toBeGreaterThanOrEqual(1);
    expect(facets.body.summary.totalProducts).toBe(facets.body.chips.all);
    // The workspace as it opens counts what the chips count, the archive left out.
    const opened = await post(owner, "/api/erp/catalog/page", { withCount: true, filters: {} });
    expect(opened.body.total).toBe(facets.body.chips.all);
    expect(opened.body.total).toBeGreaterThan(0);
  });

  it("follows every later write of a product, its variants and its barcodes", async () => {
    const { product: a, variant: v } = await product("Follow sandal", 8, 4, 2);
    const { product: b } = await product("Follow clog", 30);
    const code = await owner
      .collection("erp_barcodes")
      .create({ barcode: "FOLLOW-77", variant_id: v.id });
    const rows = async (body: Record<string, unknown>) =>
      (
        await post(owner, "/api/erp/catalog/page", {
          filters: {},
          withCount: true,
          ...body,
        })
      ).body;
    const row = async (id: string) => (await rows({ ids: [id] })).rows[0];
    expect((await rows({ search: "follow-77" })).rows.map((r: any) => r.id)).toEqual([a.id]);
    const before = await row(a.id);

    await owner.collection("erp_stock_movements").create({
      variant_id: v.id,
      type: "receive",
      qty: 6,
      direction: "in",
      unit_cost: 2,
      value: 12,
      ref_type: "opening",
    });
    await owner.collection("erp_products").update(a.id, { name: "Follow sandal II" });
    expect(await row(a.id)).toMatchObject({
      name: "Follow sandal II",
      totalStock: 10,
    });

    await owner.collection("erp_barcodes").delete(code.id);
    const after = await row(a.id);
    expect(after.barcodeCount).toBe(0);
    expect(after.updated > before.updated).toBe(true);
    expect((await rows({ search: "follow-77" })).total).toBe(0);

    // A variant moved to another product leaves the first one's figures.
    await owner.collection("erp_variants").update(v.id, { product_id: b.id });
    expect(await row(a.id)).toMatchObject({ variantCount: 0, totalStock: 0 });
    expect(await row(b.id)).toMatchObject({
      variantCount: 2,
      totalStock: 10,
      minPrice: 8,
    });
    expect(
      (
        await rows({
          search: "follow",
          sort: { key: "stock", direction: "desc" },
        })
      ).rows.map((r: any) => r.id),
    ).toEqual([b.id, a.id]);

    await admin.collection("erp_products").delete(a.id);
    expect((await rows({ ids: [a.id] })).rows).toEqual([]);
  });
});

describe("checkout", () => {
  it("records a sale once per key and moves stock and register by the exact amounts", async () => {
    const till = await register();
    const { variant: v } = await product("Boot", 12.5, 10, 4);
    const carton = await owner.collection("erp_barcodes").create({
      barcode: "BOOT-6",
      variant_id: v.id,
      pack_qty: 6,
      pack_price: 70,
    });
    const body = sale({
      clientKey: key(),
      registerId: till,
      expectedTotal: 82.5,
      lines: [
        { variantId: v.id, qty: 1 },
        { variantId: v.id, barcodeId: carton.id, qty: 1 },
      ],
      tenders: [
        { method: "card", amount: 50 },
        { method: "cash", amount: 40 },
      ],
    });
    const first = await post(cashier, "/api/erp/checkout", body);
    expect(first.status).toBe(200);
    expect(first.body).toMatchObject({
      total: 82.5,
      amountPaid: 90,
      change: 7.5,
    });
    const again = await post(otherTill, "/api/erp/checkout", body);
    expect(again.body).toEqual(first.body);
    expect((await variant(v.id)).stock).toBe(3);
    // The card's 50 is in the takings; the balance is the cash.
    expect(await balance(till)).toBe(32.5);
    const moves = await admin
      .collection("cash_transactions")
      .getFullList({ filter: `register_id = "${till}"` });
    expect(moves.map((m) => [m.payment_method, m.amount]).sort()).toEqual([
      ["card", 50],
      ["cash", 32.5],
    ]);
    const stored = await cashier.collection("erp_sales").getOne(first.body.saleId);
    expect(stored).toMatchObject({
      status: "completed",
      cashier_id: cashier.authStore.record!.id,
      cashier_name: "Carl",
    });
    expect(stored.request_digest).toBeUndefined();

    const reused = await post(cashier, "/api/erp/checkout", {
      ...body,
      lines: [{ variantId: v.id, qty: 2 }],
    });
    expect([reused.status, reused.body.error]).toEqual([409, "client_key_reused"]);

    // A till whose answer was lost asks by the key, from another terminal too, and is shown
    // the sale as first recorded; a key that recorded nothing answers so.
    const landed = await post(otherTill, "/api/erp/checkout/landed", {
      clientKey: body.clientKey,
    });
    expect(landed).toEqual({
      status: 200,
      body: { landed: true, sale: first.body },
    });
    expect((await post(cashier, "/api/erp/checkout/landed", { clientKey: key() })).body).toEqual({
      landed: false,
    });
    const stranger = await newMember(server, admin, "lookup@quenzo.test", {
      role: "custom",
      role_key: "cashier",
      permission_overrides: { grant: [], revoke: ["erp.pos.sell"] },
    });
    expect(
      (
        await post(stranger, "/api/erp/checkout/landed", {
          clientKey: body.clientKey,
        })
      ).status,
    ).toBe(403);
  });

  it.each([
    ["a price changed without the right", { unitPrice: 1 }, {}, "price_override_forbidden"],
    [
      "a discount without the right",
      {},
      { discountValue: 1, expectedTotal: 9 },
      "discount_forbidden",
    ],
    ["a total the server does not reach", {}, { expectedTotal: 9 }, "totals_mismatch"],
    [
      "a card paying more than due",
      {},
      { tenders: [{ method: "card", amount: 11 }] },
      "non_cash_overpay",
    ],
    ["too little", {}, { tenders: [{ method: "cash", amount: 9 }] }, "insufficient_tender"],
    ["no register", {}, { registerId: "" }, "missing_register"],
  ])("refuses %s and writes nothing", async (_, line, over, code) => {
    const till = await register();
    const { variant: v } = await product(`Refused ${code}`, 10, 5, 1);
    const res = await checkout(cashier, {
      registerId: till,
      expectedTotal: 10,
      lines: [{ variantId: v.id, qty: 1, ...line }],
      tenders: [{ method: "cash", amount: 10 }],
      ...over,
    });
    expect(res.body.error).toBe(code);
    if (code === "totals_mismatch") {
      expect([res.body.serverTotal, res.body.clientTotal]).toEqual([10, 9]);
      // Each line's current price, so the till can say which one moved since it read it.
      expect(res.body.lines).toEqual([{ variantId: v.id, unitPrice: 10, catalogUnitPrice: 10 }]);
    }
    expect((await variant(v.id)).stock).toBe(5);
    expect(await balance(till)).toBe(0);
  });

  it("completes a held sale once when two terminals pay it", async () => {
    const till = await register();
    const { variant: v } = await product("Belt", 8, 4, 2);
    const held = await cashier.collection("erp_sales").create({
      status: "suspended",
      client_key: `hold-${Date.now()}`,
      suspended_label: "blue coat",
      items: [{ variantId: v.id, qty: 1 }],
      total: 8,
      register_id: till,
      cashier_id: "someone-else",
      print_count: 3,
    });
    expect([held.cashier_name, held.print_count]).toEqual(["Carl", 0]);
    const pay = (pb: PocketBase) =>
      checkout(pb, {
        registerId: till,
        resumeSaleId: held.id,
        expectedTotal: 8,
        lines: [{ variantId: v.id, qty: 1 }],
        tenders: [{ method: "cash", amount: 8 }],
      });
    const answers = await Promise.all([pay(cashier), pay(otherTill)]);
    expect(answers.map((a) => a.body.error ?? "ok").sort()).toEqual(["already_completed", "ok"]);
    expect((await variant(v.id)).stock).toBe(3);
    expect(await balance(till)).toBe(8);
    expect((await cashier.collection("erp_sales").getOne(held.id)).status).toBe("completed");
    expect((await failure(cashier.collection("erp_sales").delete(held.id))).status).toBe(404);
    await cashier.collection("erp_sales").update(held.id, { print_count: 1 });
    expect(
      (await failure(cashier.collection("erp_sales").update(held.id, { total: 1 }))).status,
    ).toBe(400);
  });

  it("is refused while the ERP is off", async () => {
    await admin.collection("settings").update(settingsId, { erpEnabled: false });
    const res = await checkout(cashier, {});
    await admin.collection("settings").update(settingsId, { erpEnabled: true });
    expect(res.body.error).toBe("erp_disabled");
  });
});

describe("checkout totals", () => {
  // One table for the pages' rule and the server's: each case's total, as computeOrderTotals
  // gives it, is the one the checkout must reach to the cent.
  const CASES: [string, { price: number; qty: number }[], number, number, number][] = [
    [
      "halves round up",
      [
        { price: 0.125, qty: 3 },
        { price: 1.005, qty: 1 },
      ],
      0,
      0,
      0,
    ],
    [
      "fractional quantities",
      [
        { price: 2.99, qty: 2.5 },
        { price: 0.33, qty: 3 },
      ],
      0,
      0,
      0,
    ],
    ["discount capped at the subtotal", [{ price: 3, qty: 1 }], 5, 0, 0],
    ["tax on the discounted base", [{ price: 19.99, qty: 3 }], 4.5, 7.5, 0],
    ["tip after tax", [{ price: 10, qty: 1 }], 1, 20, 2.35],
  ];
  it.each(CASES)("%s", async (_, lines, discount, rate, tip) => {
    const { computeOrderTotals } = await import("../../../web/pos/orders/orderTotals");
    const tax = { rate, enabled: rate > 0 };
    const expected = computeOrderTotals({
      lines: lines.map((l) => ({ unitPrice: l.price, quantity: l.qty })),
      manualDiscount: discount > 0 ? { type: "amount", value: discount } : null,
      tax,
      tip,
    }).grandTotal;
    await admin.collection("settings").update(settingsId, {
      invoiceSettings: { taxRate: rate, showTax: rate > 0 },
    });
    const till = await register();
    const variants = await Promise.all(lines.map((l, i) => product(`Case ${_} ${i}`, l.price)));
    const res = await checkout(owner, {
      registerId: till,
      expectedTotal: expected,
      discountValue: discount,
      taxRate: rate,
      taxEnabled: rate > 0,
      tip,
      lines: variants.map((v, i) => ({
        variantId: v.variant.id,
        qty: lines[i].qty,
      })),
      tenders: [{ method: "cash", amount: expected }],
    });
    await admin
      .collection("settings")
      .update(settingsId, { invoiceSettings: { taxRate: 0, showTax: false } });
    expect(res.body.error).toBeUndefined();
    expect(res.body.total).toBe(expected);
  });
});

describe("a new fiscal exercise", () => {
  it("empties sales and movements and reopens each variant's stock as one opening row", async () => {
    const PIN = "1357";
    await post(owner, "/api/cash-drawer/set-pin", { pin: PIN });
    const { variant: v } = await product("Carried", 5, 7, 3);
    const { variant: sold } = await product("Sold out", 5, 2, 1);
    const till = await register();
    const paid = await checkout(cashier, {
      registerId: till,
      expectedTotal: 10,
      lines: [{ variantId: sold.id, qty: 2 }],
      tenders: [{ method: "cash", amount: 10 }],
    });
    expect(paid.status).toBe(200);
    const preview = await post(owner, "/api/admin/exercise/preview");
    const res = await post(owner, "/api/admin/exercise/rollover", {
      newName: `year ${Date.now()}`,
      carry: {},
      archiveFile: "/tmp/quenzo-exercise.qbk",
      pin: PIN,
      expectedActiveExerciseId: preview.body.activeId,
      confirm: "NEW EXERCISE",
    });
    expect(res.status).toBe(200);
    expect((await admin.collection("erp_sales").getList(1, 1)).totalItems).toBe(0);
    const moves = await admin.collection("erp_stock_movements").getFullList();
    expect(
      moves.filter((m) => m.variant_id === v.id).map((m) => [m.qty, m.ref_type, m.unit_cost]),
    ).toEqual([[7, "opening", 3]]);
    expect(moves.some((m) => m.variant_id === sold.id)).toBe(false);
    expect([(await variant(v.id)).stock, (await variant(v.id)).avg_cost]).toEqual([7, 3]);
  });
});
