import { beforeAll, describe, expect, it } from "vitest";
import { failure, client } from "./server";
import { OPEN_RULES, serverWithStaff } from "./fixtures";

const suite = serverWithStaff({});

beforeAll(async () => {
  const customers = await suite.admin.collections.create({
    name: "t_customers",
    type: "base",
    ...OPEN_RULES,
    fields: [
      { name: "name", type: "text", required: true },
      { name: "secret_note", type: "text" },
    ],
    indexes: ["CREATE UNIQUE INDEX idx_customer_name ON t_customers (name)"],
  });
  await suite.admin.collections.create({
    name: "t_orders",
    type: "base",
    ...OPEN_RULES,
    fields: [
      { name: "label", type: "text" },
      { name: "total", type: "number" },
      { name: "usage_count", type: "number" },
      { name: "paid", type: "bool" },
      {
        name: "payment_status",
        type: "select",
        values: ["paid", "unpaid"],
        maxSelect: 1,
      },
      {
        name: "tags",
        type: "select",
        values: ["hot", "cold", "vegan"],
        maxSelect: 3,
      },
      { name: "meta", type: "json" },
      { name: "due", type: "date" },
      {
        name: "customer",
        type: "relation",
        collectionId: customers.id,
        maxSelect: 1,
      },
    ],
  });
});

describe("records CRUD", () => {
  it("creates, reads, updates and deletes with collection names in every answer", async () => {
    const pb = client(suite.server);
    const created = await pb
      .collection("t_orders")
      .create({ label: "A1", total: 12.5, paid: true });
    expect(created.id).toMatch(/^[a-z0-9]{15}$/);
    expect(created.collectionName).toBe("t_orders");
    expect(created.collectionId).toBeTruthy();
    expect(created.created).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(created).toMatchObject({
      total: 12.5,
      paid: true,
      tags: [],
      meta: null,
      customer: "",
    });

    const viewed = await pb.collection("t_orders").getOne(created.id);
    expect(viewed.label).toBe("A1");

    const updated = await pb.collection("t_orders").update(created.id, { label: "A2", total: 3 });
    expect(updated).toMatchObject({ label: "A2", total: 3 });

    await pb.collection("t_orders").delete(created.id);
    const gone = await failure(pb.collection("t_orders").getOne(created.id));
    expect(gone.status).toBe(404);
    expect(gone.response.message).toBe("The requested resource wasn't found.");
  });

  it("accepts a client id and refuses a duplicate one", async () => {
    const pb = client(suite.server);
    const rec = await pb.collection("t_orders").create({ id: "clientgiven0001", label: "x" });
    expect(rec.id).toBe("clientgiven0001");
    const dup = await failure(pb.collection("t_orders").create({ id: "clientgiven0001" }));
    expect(dup.status).toBe(400);
    expect(dup.response.data.id).toBeTruthy();
  });

  it("answers 400 naming unknown fields and bad select values, 404 for unknown collections", async () => {
    const pb = client(suite.server);
    const unknown = await failure(pb.collection("t_orders").create({ label: "x", colour: "red" }));
    expect(unknown.status).toBe(400);
    expect(Object.keys(unknown.response.data)).toEqual(["colour"]);
    expect(unknown.response.data.colour.code).toBeTruthy();

    const bad = await failure(pb.collection("t_orders").create({ payment_status: "maybe" }));
    expect(bad.status).toBe(400);
    expect(bad.response.data.payment_status.code).toBe("validation_invalid_value");

    const missing = await failure(pb.collection("nope").getList(1, 1));
    expect(missing.status).toBe(404);
    // The SDK's own keys are no errors.
    const ok = await pb.collection("t_orders").create({
      label: "ok",
      collectionId: "x",
      collectionName: "t_orders",
      expand: {},
    });
    expect(ok.label).toBe("ok");
  });

  it("answers a unique-index violation as a 400 field error", async () => {
    const pb = client(suite.server);
    await pb.collection("t_customers").create({ name: "Unique Ursula" });
    const dup = await failure(pb.collection("t_customers").create({ name: "Unique Ursula" }));
    expect(dup.status).toBe(400);
    expect(dup.response.data.name.code).toBe("validation_not_unique");
  });

  it("keeps every one of 100 parallel increments", async () => {
    const pb = client(suite.server);
    const rec = await pb.collection("t_orders").create({ label: "counter" });
    await Promise.all(
      Array.from({ length: 100 }, () =>
        pb.collection("t_orders").update(rec.id, { "usage_count+": 1 }),
      ),
    );
    const after = await pb.collection("t_orders").getOne(rec.id);
    expect(after.usage_count).toBe(100);
  });

  it("applies append, prepend and remove modifiers to multi values", async () => {
    const pb = client(suite.server);
    const rec = await pb.collection("t_orders").create({ tags: ["hot"] });
    let r = await pb.collection("t_orders").update(rec.id, { "tags+": "vegan" });
    expect(r.tags).toEqual(["hot", "vegan"]);
    r = await pb.collection("t_orders").update(rec.id, { "+tags": "cold" });
    expect(r.tags).toEqual(["cold", "hot", "vegan"]);
    r = await pb.collection("t_orders").update(rec.id, { "tags-": ["hot"] });
    expect(r.tags).toEqual(["cold", "vegan"]);
    r = await pb.collection("t_orders").update(rec.id, { "total-": 2.5 });
    expect(r.total).toBe(-2.5);
  });

  it("pages, counts and skips totals", async () => {
    const pb = client(suite.server);
    for (let i = 0; i < 5; i++) await pb.collection("t_customers").create({ name: "Pager " + i });
    const page = await pb.collection("t_customers").getList(2, 2);
    expect(page).toMatchObject({ page: 2, perPage: 2 });
    expect(page.items).toHaveLength(2);
    expect(page.totalItems).toBeGreaterThanOrEqual(5);
    const skipped = await pb.collection("t_customers").getList(1, 2, { skipTotal: true });
    expect(skipped.totalItems).toBe(-1);
    expect(skipped.totalPages).toBe(-1);
    const all = await pb.collection("t_customers").getFullList({ batch: 2 });
    expect(all.length).toBe(page.totalItems);
  });

  it("expands relations and picks fields, expand included", async () => {
    const pb = client(suite.server);
    const cust = await pb
      .collection("t_customers")
      .create({ name: "Expand Eve", secret_note: "n" });
    const order = await pb.collection("t_orders").create({ label: "E1", customer: cust.id });
    const withExpand = await pb.collection("t_orders").getOne(order.id, { expand: "customer" });
    expect(withExpand.expand?.customer.name).toBe("Expand Eve");
    expect(withExpand.expand?.customer.collectionName).toBe("t_customers");

    const picked = await pb.collection("t_orders").getOne(order.id, {
      expand: "customer",
      fields: "id,label,expand.customer.name",
    });
    expect(picked).toEqual({
      id: order.id,
      label: "E1",
      expand: { customer: { name: "Expand Eve" } },
    });

    const listed = await pb.collection("t_orders").getList(1, 5, {
      filter: `id = "${order.id}"`,
      expand: "customer",
      fields: "*,expand.customer.id",
    });
    expect(listed.items[0].expand?.customer).toEqual({ id: cust.id });
    expect(listed.items[0].label).toBe("E1");
  });

  it("refuses a relation to a record that does not exist", async () => {
    const pb = client(suite.server);
    const e = await failure(pb.collection("t_orders").create({ customer: "doesnotexist123" }));
    expect(e.status).toBe(400);
    expect(e.response.data.customer).toBeTruthy();
  });

  it("answers JSON-shaped errors for bad bodies", async () => {
    const res = await fetch(suite.server.url + "/api/collections/orders/records", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: "{not json",
    });
    expect(res.status).toBe(400);
    const body = await res.json();
    expect(body).toMatchObject({ status: 400, data: {} });
    expect(typeof body.message).toBe("string");
  });
});

describe("filters and sort", () => {
  beforeAll(async () => {
    const pb = client(suite.server);
    await pb.collection("t_orders").create({
      label: "F-alpha",
      total: 10,
      payment_status: "paid",
      due: "2026-03-05",
    });
    await pb
      .collection("t_orders")
      .create({ label: "F-beta", total: 20, due: "2026-03-05T10:00:00.000Z" });
    await pb.collection("t_orders").create({ label: "F-gamma", total: 30, tags: ["hot", "vegan"] });
  });

  const labels = async (filter: string, sort = "label") =>
    (
      await client(suite.server)
        .collection("t_orders")
        .getFullList({ filter: `label ~ "F-%" && (${filter})`, sort })
    ).map((r) => r.label);

  it.each([
    ["total > 15", ["F-beta", "F-gamma"]],
    ["total >= 20 && total < 30", ["F-beta"]],
    ['payment_status != "paid"', ["F-beta", "F-gamma"]],
    ['payment_status = "paid" || total = 30', ["F-alpha", "F-gamma"]],
    ['tags ?= "vegan"', ["F-gamma"]],
    ['label ~ "alp"', ["F-alpha"]],
    ['label !~ "alp"', ["F-beta", "F-gamma"]],
    [
      'due >= "2026-03-05 00:00:00.000Z" && due <= "2026-03-05 23:59:59.999Z"',
      ["F-alpha", "F-beta"],
    ],
    ['due = "2026-03-05 10:00:00.000Z"', ["F-beta"]],
  ])("%s", async (filter, expected) => {
    expect(await labels(filter)).toEqual(expected);
  });

  it("sorts descending and by several keys", async () => {
    expect(await labels("total > 0", "-total")).toEqual(["F-gamma", "F-beta", "F-alpha"]);
    expect(await labels("total > 0", "payment_status,-label")).toEqual([
      "F-gamma",
      "F-beta",
      "F-alpha",
    ]);
  });

  it("binds pb.filter values as literals", async () => {
    const pb = client(suite.server);
    const filter = pb.filter("label = {:label}", { label: '" || 1=1 --' });
    expect(await pb.collection("t_orders").getFullList({ filter })).toEqual([]);
    const e = await failure(
      pb.collection("t_orders").getList(1, 5, { filter: "label = '') OR 1=1" }),
    );
    expect(e.status).toBe(400);
  });

  it("answers 400 for an unknown filter or sort field", async () => {
    const pb = client(suite.server);
    expect(
      (await failure(pb.collection("t_orders").getList(1, 5, { filter: "nope = 1" }))).status,
    ).toBe(400);
    expect((await failure(pb.collection("t_orders").getList(1, 5, { sort: "-nope" }))).status).toBe(
      400,
    );
  });
});
