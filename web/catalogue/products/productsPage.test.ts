import { describe, expect, it } from "vitest";
import { newProductForm } from "../editor/editorForm";
import { categoryIcon, iconMap, availableIcons } from "./categoryIcons";
import {
  categoryFormOf,
  categoryInputOf,
  filterProducts,
  menuEntries,
  NO_FILTERS,
  START_CATEGORY_FORM,
} from "./productsPage";
import { movedOrder } from "./ReorderBoard";
import { Utensils } from "lucide-react";
import type { Product } from "../catalogueForms";

const product = (id: string, over: Partial<Product> = {}): Product => ({
  ...newProductForm(),
  kitchenPrinterId: undefined,
  kitchenStationId: undefined,
  id,
  name: id,
  price: 1,
  ...over,
});

const catalogue = [
  product("Tea", { categoryId: "drinks", category: "drinks", availability: "active" }),
  product("Cola", { categoryId: "drinks", category: "drinks", availability: "inactive" }),
  product("Juice", { categoryId: "drinks", category: "drinks", availability: "out-of-stock" }),
  product("Soup", { categoryId: "starters", category: "starters", kitchenPrinterId: "default" }),
  product("Water", { categoryId: "drinks", category: "drinks", kitchenPrinterId: "p1" }),
];
const names = (list: Product[]) => list.map((p) => p.name);

describe("the product filters", () => {
  it.each([
    [{ status: "inactive" as const }, ["Cola"]],
    [{ status: "active" as const }, ["Tea", "Soup", "Water"]],
    [{ printer: "none" }, ["Tea", "Cola", "Juice"]],
    [{ printer: "p1" }, ["Water"]],
    [{ search: "OU" }, ["Soup"]],
    [{ category: "drinks", status: "all" as const }, ["Tea", "Cola", "Juice", "Water"]],
  ])("%j keeps %j", (f, expected) => {
    expect(names(filterProducts(catalogue, { ...NO_FILTERS, ...f }))).toEqual(expected);
  });

  it("reorders only the filtered products: their ids, first to last, and no other", () => {
    const shown = filterProducts(catalogue.slice(0, 4), { ...NO_FILTERS, category: "drinks" });
    const ids = shown.map((p) => p.id);
    expect(movedOrder(ids, "Juice", "Tea")).toEqual(["Juice", "Tea", "Cola"]);
    expect(movedOrder(ids, "Tea", "Tea")).toEqual(ids);
  });
});

describe("the Menu drop-down", () => {
  const holding =
    (...rights: string[]) =>
    (x: string) =>
      rights.includes(x);
  it.each([
    [holding("items_view", "items_add"), ["export"]],
    [holding("items_add", "category_add"), ["example", "import"]],
    [holding("items_view", "items_add", "category_add"), ["example", "import", "export"]],
    [holding("category_view"), []],
  ])("entries by right (%#)", (check, expected) => {
    expect(menuEntries(check)).toEqual(expected);
  });
});

describe("the category form", () => {
  it("sends the default printer and no station as absent, and keeps none", () => {
    expect(categoryInputOf(START_CATEGORY_FORM)).toEqual({
      name: "",
      status: "active",
      icon: "Utensils",
    });
    expect(
      categoryInputOf({ ...START_CATEGORY_FORM, name: "A", printerId: "none", stationId: "s1" }),
    ).toMatchObject({ printerId: "none", stationId: "s1" });
  });

  it("opens a category without icon, printer or station on the defaults", () => {
    expect(
      categoryFormOf({ id: "c", name: "A", status: "inactive", icon: "", sortOrder: 0 }),
    ).toEqual({
      name: "A",
      status: "inactive",
      icon: "Utensils",
      printerId: "default",
      stationId: "none",
    });
  });

  it("offers 59 icons, and an unknown name shows the default pictogram", () => {
    expect(availableIcons).toHaveLength(59);
    expect(new Set(availableIcons.map((i) => i.name)).size).toBe(59);
    expect(categoryIcon("Nope")).toBe(Utensils);
    expect(categoryIcon("Pizza")).toBe(iconMap.Pizza);
  });
});
