import { describe, expect, it } from "vitest";
import {
  ALL_CATEGORIES,
  activeCategories,
  addFlowOf,
  compareCatalogueEntries,
  effectiveCategory,
  filterProducts,
  groupByCategory,
  optionsTotal,
  sortProducts,
} from "./tillCatalogue";
import type { Category, Product } from "../../catalogue/catalogueForms";

const category = (id: string, sortOrder: number, status: Category["status"] = "active") =>
  ({ id, name: id, status, icon: "", sortOrder }) as Category;
const product = (id: string, fields: Partial<Product> = {}) =>
  ({
    id,
    name: id,
    categoryId: "",
    category: "",
    price: 1,
    availability: "active",
    variants: [],
    addons: [],
    sortOrder: 0,
    ...fields,
  }) as Product;

describe("catalogue order", () => {
  it("compares sort order, then name, then id", () => {
    const cases: [object, object, number][] = [
      [{ id: "a", name: "X", sortOrder: 2 }, { id: "b", name: "A", sortOrder: 1 }, 1],
      [{ id: "a", name: "X" }, { id: "b", name: "A", sortOrder: 0 }, 1],
      [{ id: "b", name: "Tea", sortOrder: 1 }, { id: "a", name: "Tea", sortOrder: 1 }, 1],
      [{ id: "a", name: "Tea", sortOrder: 1 }, { id: "a", name: "Tea", sortOrder: 1 }, 0],
    ];
    for (const [a, b, sign] of cases)
      expect(
        Math.sign(compareCatalogueEntries(a as Product, b as Product)),
        JSON.stringify([a, b]),
      ).toBe(sign);
  });

  it("groups products by their category's place; unknown or missing categories last", () => {
    const categories = [category("drinks", 2), category("mains", 1)];
    const products = [
      product("orphan", { categoryId: "gone", sortOrder: -5 }),
      product("none", { sortOrder: -9 }),
      product("tea", { categoryId: "drinks" }),
      product("steak", { category: "mains", sortOrder: 3 }),
      product("fish", { categoryId: "mains", sortOrder: 1 }),
    ];
    expect(sortProducts(products, categories).map((p) => p.id)).toEqual([
      "fish",
      "steak",
      "tea",
      "none",
      "orphan",
    ]);
  });
});

describe("catalogue filter", () => {
  const sorted = [
    product("Cola", { categoryId: "drinks" }),
    product("Iced Tea", { categoryId: "drinks", availability: "out_of_stock" }),
    product("Tea cake", { categoryId: "sweets" }),
    product("Green tea", { categoryId: "drinks", availability: "" }),
  ];
  it.each([
    [ALL_CATEGORIES, "", ["Cola", "Tea cake", "Green tea"]],
    ["drinks", "", ["Cola", "Green tea"]],
    [ALL_CATEGORIES, "  TEA ", ["Tea cake", "Green tea"]],
    ["sweets", "cola", []],
  ])("category %s, search %j", (chosen, search, names) => {
    expect(filterProducts(sorted, chosen, search).map((p) => p.id)).toEqual(names);
    // A category's own group, as the till filters it, lists the same products in the same order.
    if (chosen !== ALL_CATEGORIES) {
      const group = groupByCategory(sorted).get(chosen) ?? [];
      expect(filterProducts(group, chosen, search).map((p) => p.id)).toEqual(names);
    }
  });

  it("falls back to All when the chosen category is no longer active", () => {
    const active = activeCategories([category("drinks", 0, "inactive"), category("mains", 0)]);
    expect(effectiveCategory("drinks", active)).toBe(ALL_CATEGORIES);
    expect(effectiveCategory("mains", active)).toBe("mains");
    expect(effectiveCategory("drinks", [])).toBe("drinks");
  });
});

describe("adding a product", () => {
  const option = { id: "o", name: "Large", price: 0 };
  it.each([
    [{ isWeight: true, variants: [option] }, true, "weight"],
    [{ isWeight: true }, false, "direct"],
    [{ isWeight: true, addons: [option] }, false, "options"],
    [{ variants: [option] }, true, "options"],
    [{}, true, "direct"],
  ])("%j with the weight system %s is %s", (fields, weightSystem, flow) => {
    expect(addFlowOf(product("p", fields), weightSystem)).toBe(flow);
  });

  it("prices the options: a variant replaces the price, add-ons add to it", () => {
    const p = product("pizza", {
      price: 9.9,
      addons: [
        { id: "cheese", name: "Cheese", price: 1.1 },
        { id: "ham", name: "Ham", price: 2.2 },
      ],
    });
    expect(optionsTotal(p, null, [])).toBe(9.9);
    expect(optionsTotal(p, { price: 0 }, [])).toBe(0);
    expect(optionsTotal(p, { price: 12 }, ["cheese", "ham"])).toBe(15.3);
    expect(optionsTotal(p, null, ["cheese"])).toBe(11);
  });
});
