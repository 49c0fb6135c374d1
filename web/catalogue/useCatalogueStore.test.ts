import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dataServer, freshSettings, RECORD } from "../settings/testing/settingsServer";
import { useToastStore } from "../shell/providers/toast";
import {
  DEFAULT_PRINTER_KEY,
  LOCAL_SETTINGS_KEY,
  useSettingsStore,
} from "../settings/useSettingsStore";
import {
  productChangedOnBothSides,
  productCreateFields,
  productUpdateFields,
  useCatalogueStore,
} from "./useCatalogueStore";

let device: ReturnType<typeof freshSettings>;

beforeEach(() => {
  device = freshSettings();
});

afterEach(() => {
  vi.restoreAllMocks();
});

const settings = () => useSettingsStore.getState();
const store = () => useCatalogueStore.getState();
const saved = () => device.items.get(LOCAL_SETTINGS_KEY) as Record<string, unknown>;

describe("the catalogue in the settings' round of reads", () => {
  it("loads the terminal's own preferences when a server read fails, and a later change keeps them", async () => {
    const server = dataServer();
    device.items.set(LOCAL_SETTINGS_KEY, {
      currencySymbol: "€",
      escposEnabled: true,
      kiosk: { theme: "dark" },
    });
    device.items.set(DEFAULT_PRINTER_KEY, { printerName: "Front" });
    server.failPath("/api/collections/products/records");
    await settings().syncData();
    expect(settings()).toMatchObject({
      currencySymbol: "€",
      escposEnabled: true,
      settingsLoaded: true,
    });
    expect(settings().kiosk.theme).toBe("dark");
    expect(settings().printerName).toBe("Front");
    expect(settings().error).toContain("(500");
    expect(useToastStore.getState().toasts[0]).toMatchObject({ title: "Settings Sync Error" });
    // The automatic-backup notice makes a change by itself once the settings count as loaded.
    await settings().setDefaultBackupFolder("/backups");
    expect(saved()).toMatchObject({ currencySymbol: "€", escposEnabled: true });
    expect(saved().kiosk).toEqual({ theme: "dark" });
  });

  it("keeps the last good copy of each read that fails later", async () => {
    const server = dataServer({ ...RECORD, currencySymbol: "CHF", showTipsOption: true });
    server.lists.products = [{ id: "p1", collectionId: "c", name: "Tea", price: 2 }];
    await settings().syncData();
    server.failPath("/api/collections/products/records");
    server.failPath("/api/collections/settings/records");
    server.lists.categories = [{ id: "c1", name: "Drinks", is_active: true }];
    await settings().syncData();
    expect(store().products.map((p) => p.name)).toEqual(["Tea"]);
    expect(store().categories.map((c) => c.name)).toEqual(["Drinks"]);
    expect(settings()).toMatchObject({ currencySymbol: "CHF", showTips: true });
    expect(settings().restaurantInfo.name).toBe("Chez Nous");
  });

  it("maps the catalogue to the store's forms", async () => {
    const server = dataServer();
    server.lists.products = [
      {
        id: "p1",
        collectionId: "c",
        name: "Tea",
        price: "2.5",
        is_active: false,
        kitchen_station_id: "",
      },
    ];
    server.lists.categories = [{ id: "c1", name: "Drinks", is_active: true, printerId: "" }];
    await settings().syncData();
    expect(store().products[0]).toMatchObject({
      price: 2.5,
      image: "/placeholder.svg",
      availability: "inactive",
      variants: [],
    });
    expect("kitchenStationId" in store().products[0]).toBe(false);
    expect(store().categories[0]).toMatchObject({ status: "active" });
  });
});

describe("catalogue writes from the cached forms", () => {
  it("creates a product with what a new one needs and leaves empty extras out", () => {
    expect(
      productCreateFields({
        name: "Tea",
        price: 2,
        availability: "active",
        variants: [],
        calories: 0,
      }),
    ).toEqual({
      name: "Tea",
      description: "",
      price: 2,
      cost: 0,
      category: "uncategorized",
      stock: 0,
      isActive: true,
      isWeight: false,
      weightUnit: "kg",
      minWeight: 0,
      maxWeight: 0,
      trackInventory: false,
    });
  });

  it("updates without description and stock, always with the station and the picture as given", () => {
    const fields = productUpdateFields({
      id: "p1",
      name: "Tea",
      price: 2,
      categoryId: "c1",
      image: "http://127.0.0.1:8090/api/files/products/p1/a.jpg",
    });
    expect(fields).not.toHaveProperty("description");
    expect(fields).not.toHaveProperty("stock");
    expect(fields).toMatchObject({
      category: "c1",
      kitchenStationId: "",
      image: expect.stringContaining("a.jpg"),
    });
  });
});

// The stored tea both edits below open.
const TEA = {
  id: "p1",
  collectionId: "c",
  name: "Tea",
  price: 2,
  category: "c1",
  is_active: true,
};

describe("saving an edited product", () => {
  const FILLED_TEA = {
    ...TEA,
    variants: [{ id: "v1", name: "Large", price: 3 }],
    addons: [{ id: "a1", name: "Honey", price: 0.5 }],
    supplement_ids: ["s1"],
    ingredients: ["leaves"],
    allergens: ["nuts"],
    cooking_time: 5,
    calories: 40,
  };

  it("sends the lists it emptied and the numbers it set to 0, and nothing it left alone", async () => {
    const server = dataServer();
    server.lists.products = [FILLED_TEA];
    await settings().syncData();
    const opened = store().products[0];
    await store().updateProduct({
      ...opened,
      variants: [],
      addons: [],
      supplementIds: [],
      ingredients: [],
      allergens: [],
      cookingTime: 0,
      calories: 0,
    });
    const patch = server.sent.find((r) => r.method === "PATCH" && r.path.endsWith("/p1"));
    expect(Object.fromEntries((patch?.body as FormData).entries())).toEqual({
      variants: "[]",
      addons: "[]",
      supplement_ids: "[]",
      ingredients: "[]",
      allergens: "[]",
      cooking_time: "0",
      calories: "0",
    });
  });
});

describe("saving a product another terminal changed meanwhile", () => {
  it("sends only what this editor changed since it opened the product, and says when both changed one field", async () => {
    const server = dataServer();
    server.lists.products = [TEA];
    await settings().syncData();
    const opened = store().products[0];
    // Another terminal's new price reaches the store's copy while the editor is open.
    useCatalogueStore.setState({ products: [{ ...opened, price: 2.5 }] });
    const live = store().products[0];
    const renamed = { ...opened, name: "Green Tea" };
    expect(productChangedOnBothSides(renamed, opened, live)).toBe(false);
    await store().updateProduct(renamed, opened);
    const patch = server.sent.find((r) => r.method === "PATCH" && r.path.endsWith("/p1"));
    expect(Object.fromEntries((patch?.body as FormData).entries())).toEqual({ name: "Green Tea" });
    // Both changed the price: this editor's is saved, and the page is told.
    expect(productChangedOnBothSides({ ...opened, price: 3 }, opened, live)).toBe(true);
  });
});

describe("reordering the menu", () => {
  it.each([
    ["reorderProducts", "products"],
    ["reorderCategories", "categories"],
  ] as const)(
    "%s sends the whole order to the reorder route once",
    async (operation, collection) => {
      const server = dataServer();
      await store()[operation](["b", "a", "c"]);
      const writes = server.sent.filter((r) => r.method !== "GET");
      expect(writes).toEqual([
        expect.objectContaining({
          method: "POST",
          path: "/api/catalogue/reorder",
          body: { collection, ids: ["b", "a", "c"] },
        }),
      ]);
    },
  );
});
