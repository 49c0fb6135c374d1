import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, startServer, type TestServer } from "./server";
import { PRODUCT_EDITING_CASHIER, signInMember } from "./fixtures";

// Catalogue, printing and promotion writes follow the member's resolved rights, so an override
// on the staff screen means the same to the server as to the pages.
let server: TestServer;
let admin: PocketBase;
let manager: PocketBase; // a manager whose product deletes were revoked
let cashier: PocketBase; // a cashier granted product edits

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  manager = await signInMember(server, admin, {
    email: "manager@quenzo.test",
    name: "Manager",
    role_key: "manager",
    permission_overrides: { grant: [], revoke: ["products.items.delete"] },
  });
  cashier = await signInMember(server, admin, PRODUCT_EDITING_CASHIER);
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("catalogue writes by rights", () => {
  it("a revoked right is refused although the role holds it, and the rest of the role stays", async () => {
    const product = await manager.collection("products").create({ name: "Soup", price: 4 });
    await manager.collection("products").update(product.id, { price: 5 });
    const refused = await failure(manager.collection("products").delete(product.id));
    expect([403, 404]).toContain(refused.status);
    expect((await admin.collection("products").getOne(product.id)).price).toBe(5);
  });

  it("a granted right is honoured beyond the role, and only that one", async () => {
    const product = await admin.collection("products").create({ name: "Bread", price: 1 });
    await cashier.collection("products").update(product.id, { price: 2 });
    expect((await admin.collection("products").getOne(product.id)).price).toBe(2);
    expect([400, 403]).toContain(
      (await failure(cashier.collection("products").create({ name: "Cake" }))).status,
    );
    expect([400, 403]).toContain(
      (await failure(cashier.collection("categories").create({ name: "Sweets" }))).status,
    );
  });

  it.each([
    ["settings_printers", { name: "Bar" }],
    ["kitchen_stations", { name: "Grill", code: "grill" }],
    ["promotions", { name: "Happy hour" }],
  ])("a cashier cannot create %s", async (collection, body) => {
    expect([400, 403]).toContain(
      (await failure(cashier.collection(collection).create(body))).status,
    );
  });
});
