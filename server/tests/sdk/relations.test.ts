import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase, { type CollectionModel } from "pocketbase";
import { failure, client, startServer, type TestServer } from "./server";
import { OPEN_RULES } from "./fixtures";

let server: TestServer;
let admin: PocketBase;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  const registers = await admin.collections.create({
    name: "registers",
    ...OPEN_RULES,
    fields: [{ name: "name", type: "text" }],
  });
  await admin.collections.create({
    name: "movements",
    ...OPEN_RULES,
    fields: [
      {
        name: "register",
        type: "relation",
        collectionId: registers.id,
        required: true,
        maxSelect: 1,
      },
    ],
  });
  const orders = await admin.collections.create({
    name: "t_orders",
    ...OPEN_RULES,
    fields: [{ name: "label", type: "text" }],
  });
  await admin.collections.create({
    name: "t_payments",
    ...OPEN_RULES,
    fields: [
      {
        name: "order",
        type: "relation",
        collectionId: orders.id,
        required: true,
        cascadeDelete: true,
      },
    ],
  });
  await admin.collections.create({
    name: "notes",
    ...OPEN_RULES,
    fields: [
      {
        name: "order",
        type: "relation",
        collectionId: orders.id,
        maxSelect: 1,
      },
      {
        name: "orders",
        type: "relation",
        collectionId: orders.id,
        maxSelect: 5,
      },
    ],
  });
});

afterAll(async () => {
  await server.stop();
});

describe("relations on delete", () => {
  it("refuses to delete a record a required relation still references", async () => {
    const pb = client(server);
    const reg = await pb.collection("registers").create({ name: "Till 1" });
    await pb.collection("movements").create({ register: reg.id });
    const e = await failure(pb.collection("registers").delete(reg.id));
    expect(e.status).toBe(400);
    expect(e.response.message).toContain(
      "cannot be deleted because it is still referenced by movements",
    );
    expect(e.response.data.ri).toBeTruthy();
    expect((await pb.collection("registers").getOne(reg.id)).name).toBe("Till 1");
  });

  it("cascades to referencing records and clears optional references", async () => {
    const pb = client(server);
    const order = await pb.collection("t_orders").create({ label: "O1" });
    const other = await pb.collection("t_orders").create({ label: "O2" });
    const pay = await pb.collection("t_payments").create({ order: order.id });
    const note = await pb
      .collection("notes")
      .create({ order: order.id, orders: [order.id, other.id] });
    await pb.collection("t_orders").delete(order.id);
    expect((await failure(pb.collection("t_payments").getOne(pay.id))).status).toBe(404);
    const cleared = await pb.collection("notes").getOne(note.id);
    expect(cleared.order).toBe("");
    expect(cleared.orders).toEqual([other.id]);
  });
});

describe("collections API", () => {
  it("adds, renames and removes fields keeping the data", async () => {
    const col = await admin.collections.create({
      name: "stock",
      ...OPEN_RULES,
      fields: [{ name: "qty", type: "number" }],
    });
    const rec = await admin.collection("stock").create({ qty: 4 });
    const fields = col.fields.filter((f: { system: boolean }) => !f.system);
    const qty = fields.find((f: { name: string }) => f.name === "qty");
    await admin.collections.update(col.id, {
      fields: [
        { ...qty, name: "quantity" },
        { name: "unit", type: "text" },
      ],
      indexes: ["CREATE INDEX idx_stock_unit ON stock (unit)"],
    });
    const after = await admin.collection("stock").getOne(rec.id);
    expect(after).toMatchObject({ quantity: 4, unit: "" });
    expect(after.qty).toBeUndefined();
    const viewed = await admin.collections.getOne("stock");
    expect(viewed.indexes).toHaveLength(1);
  });

  it("imports collections and refuses unsafe index text", async () => {
    // An import names only what it sets; the server fills in the rest of each collection.
    await admin.collections.import([
      {
        name: "imported_a",
        type: "base",
        fields: [{ name: "t", type: "text" }],
      },
      {
        name: "imported_b",
        type: "base",
        fields: [{ name: "a", type: "relation", collectionId: "imported_a" }],
      },
    ] as CollectionModel[]);
    expect((await admin.collections.getOne("imported_b")).name).toBe("imported_b");
    const bad = await failure(
      admin.collections.create({
        name: "evil",
        fields: [{ name: "t", type: "text" }],
        indexes: ["CREATE INDEX x ON evil (t); DROP TABLE _superusers"],
      }),
    );
    expect(bad.status).toBe(400);
    expect((await failure(admin.collections.getOne("evil"))).status).toBe(404);
  });

  it("deletes a collection only when nothing relates to it", async () => {
    expect((await failure(admin.collections.delete("registers"))).status).toBe(400);
    await admin.collections.delete("imported_b");
    expect((await failure(client(server).collection("imported_b").getList())).status).toBe(404);
  });
});

describe("collection rules", () => {
  it("refuses a rule that names an unknown field", async () => {
    const e = await failure(
      admin.collections.create({
        name: "ruled",
        listRule: "nope = 1",
        fields: [{ name: "t", type: "text" }],
      }),
    );
    expect(e.status).toBe(400);
    expect(e.response.data.listRule).toBeTruthy();
  });
});
