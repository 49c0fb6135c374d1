import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase, { type ClientResponseError } from "pocketbase";
import { failure, startServer, type TestServer } from "./server";

let server: TestServer;
let admin: PocketBase;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

// What the pages' delete guard takes for a refusal because of references.
function refusedAsReferenced(err: ClientResponseError): boolean {
  const ri = (err.response?.data as Record<string, unknown> | undefined)?.ri;
  const message = String(err.response?.message ?? "");
  return (
    (typeof ri === "object" && ri !== null) ||
    /(can't|cant|cannot) be deleted because it is still referenced/i.test(message)
  );
}

async function expectRefused(collection: string, id: string, holder: string) {
  const err = await failure(admin.collection(collection).delete(id));
  expect(err.status).toBe(400);
  expect(refusedAsReferenced(err)).toBe(true);
  expect(err.response.data.ri).toEqual({ [holder]: true });
  expect(err.response.message).toContain("cannot be deleted because it is still referenced");
  expect((await admin.collection(collection).getOne(id)).id).toBe(id);
}

describe("deleting a category", () => {
  it.each([
    ["by id", (c: { id: string; name: string }) => c.id],
    ["by name, as older products do", (c: { id: string; name: string }) => c.name],
  ])("is refused while a product names it %s", async (how, reference) => {
    const category = await admin
      .collection("categories")
      .create<{ id: string; name: string }>({ name: "Drinks " + how });
    const product = await admin
      .collection("products")
      .create({ name: "Cola", category: reference(category) });
    await expectRefused("categories", category.id, "products");

    // Moved out of the category, the product no longer holds it.
    await admin.collection("products").update(product.id, { category: "uncategorized" });
    await admin.collection("categories").delete(category.id);
  });

  it("passes when no product is in it", async () => {
    const category = await admin.collection("categories").create({ name: "Empty" });
    await admin.collection("products").create({ name: "Tea", category: "uncategorized" });
    await admin.collection("categories").delete(category.id);
    expect((await failure(admin.collection("categories").getOne(category.id))).status).toBe(404);
  });
});

describe("deleting a supplement", () => {
  it.each([
    ["a JSON list", (id: string) => [id]],
    ["JSON text, as the pages' forms send it", (id: string) => JSON.stringify(["other", id])],
  ])("is refused while a product offers it in %s", async (_, list) => {
    const supplement = await admin.collection("supplements").create({ name: "Cheese", price: 1 });
    const product = await admin
      .collection("products")
      .create({ name: "Burger", supplement_ids: list(supplement.id) });
    await expectRefused("supplements", supplement.id, "products");

    await admin.collection("products").update(product.id, { supplement_ids: [] });
    await admin.collection("supplements").delete(supplement.id);
  });

  it("passes when products name only ids that merely contain its id", async () => {
    const supplement = await admin
      .collection("supplements")
      .create({ id: "sauce0000000001", name: "Sauce", price: 0.5 });
    await admin
      .collection("products")
      .create({ name: "Fries", supplement_ids: ["sauce00000000012", "xsauce0000000001"] });
    await admin.collection("supplements").delete(supplement.id);
  });
});

describe("deleting a product", () => {
  it("passes when nothing names it", async () => {
    const product = await admin.collection("products").create({ name: "Soup" });
    await admin.collection("products").delete(product.id);
    expect((await failure(admin.collection("products").getOne(product.id))).status).toBe(404);
  });
});
