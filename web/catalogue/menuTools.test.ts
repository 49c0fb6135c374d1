import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "../shell/testing/fakeHost";
import type { CategoryRecord } from "./categoriesApi";
import { parseMenuFile, planMenuImport } from "./menuFile";
import { buildMenuExport, menuFileText, saveMenuFile } from "./menuTools";
import type { ProductRecord } from "./productsApi";

function product(over: Partial<ProductRecord>): ProductRecord {
  return {
    id: "p",
    name: "P",
    description: "",
    price: 5,
    cost: 0,
    category: "c1",
    stock: 0,
    unit: "",
    image: null,
    isActive: true,
    variants: [],
    addons: [],
    supplementIds: [],
    ingredients: [],
    allergens: [],
    cookingTime: 0,
    calories: 0,
    nutritionInfo: "",
    barcode: "",
    sku: "",
    kitchenPrinterId: "",
    isWeight: false,
    weightUnit: "kg",
    minWeight: 0,
    maxWeight: 0,
    sortOrder: 0,
    trackInventory: false,
    needsReview: false,
    priceText: "",
    createdAt: "",
    updatedAt: "",
    ...over,
  };
}

const category = (id: string, name: string, sortOrder = 0): CategoryRecord => ({
  id,
  name,
  sortOrder,
  isActive: true,
  icon: "",
  createdAt: null,
  updatedAt: null,
});

const categories = [
  category("c2", "Desserts", 1),
  category("c1", "Pizzas", 0),
  category("c3", " "),
];
const products = [
  product({ id: "p1", name: "Reine", price: 9, sortOrder: 1, image: "http://pb/api/files/r.jpg" }),
  product({
    id: "p2",
    name: "Margherita",
    price: 7,
    sortOrder: 1,
    description: "  Tomate ",
    priceText: " about ",
    needsReview: true,
    variants: [
      { id: "v1", name: " Large ", price: 9 },
      { id: "v2", name: "Free", price: 0 },
      { id: "v3", name: " ", price: 2 },
    ],
  }),
  product({ id: "p3", name: "Napolitaine", price: 1, isActive: false, needsReview: true }),
  product({ id: "p4", name: "Tart", category: "c2" }),
  product({ id: "p5", name: "  ", category: "c2" }),
  product({ id: "p6", name: "Lost", category: "gone" }),
];
const pictures = new Map([["p1", "data:image/jpeg;base64,AAAA"]]);

describe("buildMenuExport", () => {
  const doc = buildMenuExport(products, categories, pictures, " Chez Nous ", "DZD", "en");

  it("writes the keys in file order, sorted categories and products, placeholders unpriced", () => {
    expect(menuFileText(doc)).toBe(
      JSON.stringify(
        {
          $schema: "./menu-import.schema.json",
          restaurant: { name: "Chez Nous" },
          currency: "DZD",
          categories: [
            {
              name: "Pizzas",
              products: [
                { name: "Napolitaine", price: null, needs_review: true },
                {
                  name: "Margherita",
                  price: 7,
                  description: "Tomate",
                  price_text: "about",
                  needs_review: true,
                  variants: [{ name: "Large", price: 9 }],
                },
                { name: "Reine", price: 9, image: "data:image/jpeg;base64,AAAA" },
              ],
            },
            { name: "Desserts", products: [{ name: "Tart", price: 5 }] },
          ],
        },
        null,
        2,
      ) + "\n",
    );
  });

  it("leaves out an empty restaurant name and currency", () => {
    expect(Object.keys(buildMenuExport([], [], new Map(), " ", ""))).toEqual([
      "$schema",
      "categories",
    ]);
  });

  it("re-imported into the same menu, has nothing to import", () => {
    const { menu, issues } = parseMenuFile(menuFileText(doc));
    const plan = planMenuImport(
      menu!,
      categories,
      products.map((p) => ({ id: p.id, name: p.name, categoryId: p.category })),
      "placeholder",
      issues,
    );
    expect(plan.nothingToDo).toBe(true);
    expect(plan.summary.productsSkippedExisting).toBe(4);
  });
});

describe("saveMenuFile", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("writes into Downloads inside the host and answers the joined path", async () => {
    const host = installFakeHost({
      "plugin:fs|write_text_file": () => null,
      "plugin:path|resolve_directory": () => "/home/u/Downloads",
      "plugin:path|join": ({ paths }) => (paths as string[]).join("/"),
    });
    try {
      const saved = await saveMenuFile({ a: 1 }, "menu.json", true);
      expect(saved).toEqual({ ok: true, runtime: "desktop", path: "/home/u/Downloads/menu.json" });
      expect(host.calls[0]).toEqual({
        command: "plugin:fs|write_text_file",
        args: { path: "menu.json", contents: '{\n  "a": 1\n}\n', baseDir: "Download" },
      });
    } finally {
      host.uninstall();
    }
  });

  it("answers the bare name when the folder cannot be told", async () => {
    const host = installFakeHost({ "plugin:fs|write_text_file": () => null });
    try {
      expect(await saveMenuFile({}, "menu.json", true)).toEqual({
        ok: true,
        runtime: "desktop",
        path: "menu.json",
      });
    } finally {
      host.uninstall();
    }
  });

  it("answers the host's refusal and tries nothing else", async () => {
    const host = installFakeHost({
      "plugin:fs|write_text_file": () => {
        throw new Error("forbidden path");
      },
    });
    const createObjectURL = vi.fn();
    vi.stubGlobal("URL", { createObjectURL, revokeObjectURL: vi.fn() });
    try {
      expect(await saveMenuFile({}, "menu.json", true)).toEqual({
        ok: false,
        message: "forbidden path",
      });
      expect(host.commands()).toEqual(["plugin:fs|write_text_file"]);
      expect(createObjectURL).not.toHaveBeenCalled();
    } finally {
      host.uninstall();
    }
  });

  it("offers a download in a browser and releases its address 30 s later", async () => {
    vi.useFakeTimers();
    const link = { href: "", download: "", click: vi.fn() };
    const blobs: Blob[] = [];
    const revokeObjectURL = vi.fn();
    vi.stubGlobal("document", { createElement: () => link });
    vi.stubGlobal("URL", {
      createObjectURL: (blob: Blob) => (blobs.push(blob), "blob:menu"),
      revokeObjectURL,
    });
    expect(await saveMenuFile({ b: [1] }, "menu-example.json", false)).toEqual({
      ok: true,
      runtime: "browser",
    });
    expect(link).toMatchObject({ href: "blob:menu", download: "menu-example.json" });
    expect(link.click).toHaveBeenCalledOnce();
    expect(blobs[0].type).toBe("application/json;charset=utf-8");
    expect(await blobs[0].text()).toBe('{\n  "b": [\n    1\n  ]\n}\n');
    vi.advanceTimersByTime(29_999);
    expect(revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revokeObjectURL).toHaveBeenCalledWith("blob:menu");
  });
});
