// The menu's server-side guarantees: the order written in one transaction by the reorder route,
// pictures kept only when their bytes are pictures, the menu carried into a new exercise, and a
// menu file import through the pages' own data layer.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import { failure, newMember, post, startServer, type TestServer } from "./server";
import { PRODUCT_EDITING_CASHIER, signInMember, TINY_PNG } from "./fixtures";
import { pb } from "../../../web/shell/pb";
import { setSettingsDeviceStore } from "../../../web/settings/useSettingsStore";
import { parseMenuFile, planMenuImport } from "../../../web/catalogue/menuFile";
import { importMenuJson } from "../../../web/catalogue/menuImport";
import { productsApi } from "../../../web/catalogue/productsApi";

const SVG = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>1</script></svg>');

let server: TestServer;
let admin: PocketBase;
let cashier: PocketBase; // may edit products, not categories

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  cashier = await signInMember(server, admin, PRODUCT_EDITING_CASHIER);
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

async function sortOrders(collection: string, ids: string[]) {
  const all = await admin.collection(collection).getFullList({ requestKey: null });
  return ids.map((id) => all.find((r) => r.id === id)?.sort_order);
}

async function makeProducts(n: number, prefix: string) {
  const ids: string[] = [];
  for (let i = 0; i < n; i++)
    ids.push(
      (await admin.collection("products").create({ name: `${prefix}${i}`, sort_order: 50 })).id,
    );
  return ids;
}

describe("POST /api/catalogue/reorder", () => {
  it("writes each id's position, with the collection's own right", async () => {
    const ids = await makeProducts(3, "Soup ");
    const reversed = [...ids].reverse();
    const done = await post(cashier, "/api/catalogue/reorder", {
      collection: "products",
      ids: reversed,
    });
    expect(done).toEqual({ status: 200, body: { ok: true, count: 3 } });
    expect(await sortOrders("products", reversed)).toEqual([0, 1, 2]);

    const category = await admin.collection("categories").create({ name: "Soups", sort_order: 7 });
    const refused = await post(cashier, "/api/catalogue/reorder", {
      collection: "categories",
      ids: [category.id],
    });
    expect(refused.status).toBe(403);
    expect(await sortOrders("categories", [category.id])).toEqual([7]);
  });

  it("refuses a caller who is not signed in", async () => {
    const ids = await makeProducts(1, "Anon ");
    const anonymous = new PocketBase(server.url);
    const refused = await post(anonymous, "/api/catalogue/reorder", {
      collection: "products",
      ids,
    });
    expect(refused.status).toBe(403);
    expect(await sortOrders("products", ids)).toEqual([50]);
  });

  it.each([
    [
      "an unknown id",
      (ids: string[]) => ({
        collection: "products",
        ids: [...ids, "nosuchid000000"],
      }),
    ],
    ["an id listed twice", (ids: string[]) => ({ collection: "products", ids: [...ids, ids[0]] })],
    ["an unknown collection", (ids: string[]) => ({ collection: "orders", ids })],
    ["ids that are not a list", () => ({ collection: "products", ids: "a,b" })],
  ])("writes nothing for %s", async (_name, body) => {
    const ids = await makeProducts(2, "Bad ");
    const refused = await post(admin, "/api/catalogue/reorder", body(ids));
    expect(refused.status).toBe(400);
    expect(await sortOrders("products", ids)).toEqual([50, 50]);
  });

  it("leaves one whole order when two clients reorder at once", async () => {
    const ids = await makeProducts(40, "Race ");
    const other = await server.admin();
    const reversed = [...ids].reverse();
    const answers = await Promise.all([
      post(admin, "/api/catalogue/reorder", { collection: "products", ids }),
      post(other, "/api/catalogue/reorder", {
        collection: "products",
        ids: reversed,
      }),
    ]);
    expect(answers.map((a) => a.status)).toEqual([200, 200]);
    const orders = await sortOrders("products", ids);
    const forward = ids.map((_, i) => i);
    expect([forward, [...forward].reverse()]).toContainEqual(orders);
  });
});

describe("prices a tired hand types", () => {
  const refusal = async (write: () => Promise<unknown>) => {
    try {
      await write();
      return null;
    } catch (e) {
      const err = e as {
        status: number;
        response: { data?: Record<string, unknown> };
      };
      return {
        status: err.status,
        fields: Object.keys(err.response.data ?? {}),
      };
    }
  };

  it.each([
    ["products", { name: "Minus", price: -8 }, "price"],
    ["products", { name: "Letters", price: "1o0" }, "price"],
    ["products", { name: "Cost", price: 4, cost_price: -1 }, "cost_price"],
    ["products", { name: "Cost letters", price: 4, cost_price: "1o.3S" }, "cost_price"],
    ["supplements", { name: "Minus cheese", price: -0.5 }, "price"],
  ])("a new %s record %j is refused naming %s", async (collection, record, field) => {
    const answer = await refusal(() =>
      cashier.collection(collection).create(record, { requestKey: null }),
    );
    expect(answer).toEqual({ status: 400, fields: [field] });
  });

  it("an edit to a negative price is refused and the stored price stays", async () => {
    const tea = await admin.collection("products").create({ name: "Tea", price: 2 });
    for (const form of [{ price: -8 }, { price: "1o0" }]) {
      const answer = await refusal(() =>
        cashier.collection("products").update(tea.id, form, { requestKey: null }),
      );
      expect(answer).toEqual({ status: 400, fields: ["price"] });
    }
    expect((await admin.collection("products").getOne(tea.id)).price).toBe(2);
    // Through the pages' own products API as well: the editor's save fails with the field.
    pb.baseURL = server.url;
    pb.authStore.save(cashier.authStore.token, cashier.authStore.record);
    await expect(productsApi.update(tea.id, { price: -8 })).rejects.toMatchObject({ status: 400 });
    expect((await admin.collection("products").getOne(tea.id)).price).toBe(2);
  });
});

describe("pictures of the catalogue", () => {
  it("refuses an SVG sent as image/png and keeps a PNG", async () => {
    const products = admin.collection("products");
    const form = (bytes: Buffer<ArrayBuffer>) => {
      const f = new FormData();
      f.append("name", "Pictured");
      f.append("image", new Blob([bytes], { type: "image/png" }), "image.png");
      return f;
    };
    const error = await failure(products.create(form(SVG)));
    expect(error.status).toBe(400);
    expect(error.response.data.image.code).toBe("validation_invalid_mime_type");

    const kept = await products.create(form(TINY_PNG));
    const served = await fetch(admin.files.getURL(kept, kept.image));
    expect(Buffer.from(await served.arrayBuffer()).equals(TINY_PNG)).toBe(true);

    const supplement = await admin.collection("supplements").create({ name: "Sauce", price: 1 });
    const swapped = admin.collection("supplements").update(supplement.id, {
      image: new Blob([SVG], { type: "image/webp" }),
    });
    await expect(swapped).rejects.toMatchObject({ status: 400 });
  });
});

describe("fiscal exercise", () => {
  it("carries the menu unless products start afresh", async () => {
    const owner = await newMember(server, admin, "owner@quenzo.test", {
      name: "Owner",
      role: "admin",
      role_key: "owner",
    });
    await post(admin, "/api/cash-drawer/set-pin", {
      userId: owner.authStore.record!.id,
      pin: "4321",
    });
    await admin.collection("categories").create({ name: "Carried" });
    await admin.collection("supplements").create({ name: "Carried", price: 1 });
    const count = async () =>
      Promise.all(
        ["products", "categories", "supplements"].map(
          async (c) => (await admin.collection(c).getList(1, 1)).totalItems,
        ),
      );
    const rollover = async (carry: Record<string, boolean>, name: string) => {
      const [active] = await owner
        .collection("exercises")
        .getFullList({ filter: 'status="active"' });
      return post(owner, "/api/admin/exercise/rollover", {
        newName: name,
        carry,
        archiveFile: `/tmp/quenzo-${name}.qbk`,
        pin: "4321",
        expectedActiveExerciseId: active.id,
        confirm: "NEW EXERCISE",
      });
    };
    const before = await count();
    expect(before.every((n) => n > 0)).toBe(true);
    expect((await rollover({}, "2027")).status).toBe(200);
    expect(await count()).toEqual(before);
    expect((await rollover({ products: false }, "2028")).status).toBe(200);
    expect(await count()).toEqual([0, 0, 0]);
  });
});

describe("menu file import", () => {
  it("creates the other products when one picture is refused, and lists that one", async () => {
    pb.baseURL = server.url;
    pb.authStore.save(admin.authStore.token, admin.authStore.record);
    const memory = new Map<string, unknown>();
    setSettingsDeviceStore({
      getItem: async <T>(key: string) => (memory.get(key) as T) ?? null,
      setItem: async (key, value) => void memory.set(key, value),
      removeItem: async (key) => void memory.delete(key),
    });
    const png = "data:image/png;base64," + TINY_PNG.toString("base64");
    const { menu, issues } = parseMenuFile(
      JSON.stringify({
        currency: "DZD",
        categories: [
          {
            name: "Imported",
            products: [
              { name: "Good picture", price: 5, image: png },
              { name: "Not base64", price: 6, image: "data:image/png,<svg/>" },
              {
                name: "No picture",
                price: 7,
                variants: [{ name: "Large", price: 9 }],
              },
              { name: "Unpriced", price: null },
            ],
          },
        ],
      }),
    );
    const plan = planMenuImport(menu!, [], [], "placeholder", issues);
    const phases: string[] = [];
    const outcome = await importMenuJson(plan, (p) => phases.push(p.phase));
    expect(outcome).toMatchObject({
      categoriesCreated: 1,
      productsCreated: 3,
      placeholdersCreated: 1,
    });
    expect(outcome.failures).toEqual([
      {
        kind: "product",
        name: "Not base64",
        categoryName: "Imported",
        message: expect.stringMatching(/^image: /),
      },
    ]);
    expect([...new Set(phases)]).toEqual(["categories", "products", "refresh"]);
    const stored = await productsApi.getAll();
    const byName = Object.fromEntries(stored.map((p) => [p.name, p]));
    expect(byName["Good picture"].image).toMatch(/\/api\/files\//);
    expect(byName["Not base64"]).toBeUndefined();
    expect(byName["No picture"].variants).toMatchObject([{ name: "Large", price: 9 }]);
    expect(byName["Unpriced"]).toMatchObject({
      price: 1,
      isActive: false,
      needsReview: true,
    });
  });
});
