// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch } from "../../shell/access/testing/fakeFetch";
import { getTranslator, useLanguageStore } from "../../i18n/translation";
import { resetSettingsStore, useSettingsStore } from "../../settings/useSettingsStore";
import { ClearAllDialog } from "../products/ClearAllDialog";
import { newProductForm } from "./editorForm";
import { serverProblems, type EditorProblems } from "./editorRules";
import { ProductEditor, type SaveProduct } from "./ProductEditor";
import { useCatalogueStore, productUpdateFields } from "../useCatalogueStore";
import { usePrintersStore } from "../../printing/usePrintersStore";
import type { Category, Product } from "../catalogueForms";

const categories: Category[] = [
  { id: "c1", name: "Drinks", status: "active", icon: "", sortOrder: 0 },
];
const tea: Product = {
  ...newProductForm(),
  id: "p1",
  name: "Tea",
  categoryId: "c1",
  category: "c1",
  price: 2,
};

beforeEach(() => resetSettingsStore());
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  useLanguageStore.setState({ language: "en" });
});

function open(product: Product | null, onSave: SaveProduct, onClose = vi.fn()) {
  render(
    <ProductEditor
      open
      product={product}
      categories={categories}
      onClose={onClose}
      onSave={onSave}
    />,
  );
  return onClose;
}
const type = (testId: string, value: string) =>
  fireEvent.change(screen.getByTestId(testId), { target: { value } });
const saveButton = () => screen.getByTestId("editor-save") as HTMLButtonElement;

describe("the product editor", () => {
  it("saves a variant typed but not added, and closes once the write succeeded", async () => {
    const onSave = vi.fn<SaveProduct>(async () => true);
    const onClose = open(tea, onSave);
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Variants" }), { button: 0 });
    type("variant-name", "Large");
    type("variant-price", "3.5");
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(onSave.mock.calls[0][0].variants).toEqual([
      { id: expect.stringMatching(/^v-\d+$/), name: "Large", price: 3.5 },
    ]);
  });

  it("labels a variant with the full price it is sold at and an add-on with what it adds", () => {
    open(
      {
        ...tea,
        variants: [{ id: "v-1", name: "Large", price: 12 }],
        addons: [{ id: "a-1", name: "Honey", price: 0.5 }],
      },
      vi.fn(),
    );
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Variants" }), { button: 0 });
    expect(screen.getByText(/^Large \(/).textContent).not.toContain("+");
    expect(screen.getByText(/^Honey \(/).textContent).toContain("(+");
  });

  it("a weight product is saved without variants", async () => {
    const onSave = vi.fn<SaveProduct>(async () => true);
    open({ ...tea, isWeight: true, variants: [{ id: "v-1", name: "L", price: 3 }] }, onSave);
    fireEvent.click(saveButton());
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    expect(onSave.mock.calls[0][0]).toMatchObject({ isWeight: true, variants: [] });
  });

  it.each([
    ["0", true, null],
    ["", true, null],
    ["4", false, null],
    ["-8", true, "This cannot be negative."],
    ["1o0", true, "Enter digits only, such as 12.50."],
    ["1o.3S", true, "Enter digits only, such as 12.50."],
    ["2.555", true, "Use at most 2 digits after the separator."],
  ])("price %j: Save Item disabled %s, message %j", (price, disabled, message) => {
    open(tea, vi.fn());
    type("editor-price", price);
    expect(saveButton().disabled).toBe(disabled);
    const field = screen.getByTestId("editor-price") as HTMLInputElement;
    expect(field.value).toBe(price);
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(message);
  });

  it.each([
    ["Nutrition", "editor-calories", "calories"],
    ["Variants", "editor-cooking-time", "cookingTime"],
  ] as const)(
    "%s tab: a refused %s blocks Save Item until it is mended",
    async (tab, testId, key) => {
      const onSave = vi.fn<SaveProduct>(async () => true);
      open({ ...tea, [key]: 12 }, onSave);
      fireEvent.mouseDown(screen.getByRole("tab", { name: tab }), { button: 0 });
      for (const text of ["4o5", "-3", "4.5"]) {
        type(testId, text);
        expect(saveButton().disabled).toBe(true);
        expect((screen.getByTestId(testId) as HTMLInputElement).value).toBe(text);
        expect(screen.getByRole("alert")).toBeTruthy();
      }
      type(testId, "");
      expect(saveButton().disabled).toBe(false);
      type(testId, "45");
      fireEvent.click(saveButton());
      await waitFor(() => expect(onSave).toHaveBeenCalled());
      expect(onSave.mock.calls[0][0][key]).toBe(45);
    },
  );

  it("a refused write keeps the editor open with what was typed", async () => {
    const onSave = vi.fn<SaveProduct>(async () => false);
    const onClose = open(tea, onSave);
    type("editor-name", "Green Tea");
    fireEvent.click(saveButton());
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByTestId("editor-name") as HTMLInputElement).value).toBe("Green Tea");
  });

  it("a live update of the open product keeps what is being typed", () => {
    const { rerender } = render(
      <ProductEditor
        open
        product={tea}
        categories={categories}
        onClose={vi.fn()}
        onSave={vi.fn()}
      />,
    );
    type("editor-name", "Green Tea");
    rerender(
      <ProductEditor
        open
        product={{ ...tea, price: 2.5 }}
        categories={categories}
        onClose={vi.fn()}
        onSave={vi.fn()}
      />,
    );
    expect((screen.getByTestId("editor-name") as HTMLInputElement).value).toBe("Green Tea");
  });
});

describe("the product's kitchen route", () => {
  const grill = {
    id: "s1",
    name: "Grill",
    code: "GRL",
    active: true,
    isDefault: true,
    displayOrder: 0,
    printerId: "k1",
  };
  const kitchen = { id: "k1", name: "Hot line", type: "kitchen", isEnabled: true };
  const openKitchenTab = (product: Product, onSave: SaveProduct) => {
    useCatalogueStore.setState({ categories });
    usePrintersStore.setState({ kitchenStations: [grill], kitchenPrinters: [kitchen] as never });
    open(product, onSave);
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Kitchen" }), { button: 0 });
  };

  it.each([
    ["never routed", undefined],
    ["stored as none before it could say otherwise", "none"],
    ["stored as default", "default"],
  ])(
    "a product %s opens on its category, says where tickets go, and saves the follow",
    async (_case, stored) => {
      const onSave = vi.fn<SaveProduct>(async () => true);
      openKitchenTab({ ...tea, kitchenPrinterId: stored }, onSave);
      expect(screen.getByText("Follow its category")).toBeTruthy();
      expect(screen.getByTestId("kitchen-destination").textContent).toBe(
        "Its tickets reach: station Grill, printer Hot line",
      );
      fireEvent.click(saveButton());
      await waitFor(() => expect(onSave).toHaveBeenCalled());
      expect(onSave.mock.calls[0][0].kitchenPrinterId).toBe("");
    },
  );

  it("keeps the user's never and says so", async () => {
    const onSave = vi.fn<SaveProduct>(async () => true);
    openKitchenTab({ ...tea, kitchenPrinterId: "never" }, onSave);
    expect(screen.getByTestId("kitchen-destination").textContent).toBe(
      "This item is never sent to the kitchen.",
    );
    fireEvent.click(saveButton());
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    expect(onSave.mock.calls[0][0].kitchenPrinterId).toBe("never");
  });

  it("an update clears a stored route back to following the category", () => {
    expect(productUpdateFields({ ...tea, kitchenPrinterId: "" })).toMatchObject({
      kitchenPrinterId: "",
    });
  });
});

describe("the store behind the editor", () => {
  it("a refused product creation rejects without setting the store's error", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({
      status: 400,
      body: { status: 400, message: "Bad picture.", data: {} },
    }));
    await expect(
      useCatalogueStore.getState().addProduct({ name: "Tea", price: 2 }),
    ).rejects.toThrow();
    expect(useSettingsStore.getState().error).toBeNull();
  });
});

describe("clearing all products", () => {
  it("upper-cases what is typed and proceeds only on exactly DELETE", () => {
    render(<ClearAllDialog open onClose={() => {}} t={getTranslator("en")} />);
    const field = screen.getByTestId("clear-all-input") as HTMLInputElement;
    const button = screen.getByTestId("clear-all-confirm") as HTMLButtonElement;
    fireEvent.change(field, { target: { value: "delet" } });
    expect(button.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "delete" } });
    expect([field.value, button.disabled]).toEqual(["DELETE", false]);
  });
});

// Why the editor will not save: its own rules say so by the Save button, and the data server's
// refusal of a field is told under that field, in the user's language.
const reasons = () =>
  [...(screen.queryByTestId("editor-save-reasons")?.children ?? [])].map((p) => p.textContent);
const saveOff = () => (screen.getByTestId("editor-save") as HTMLButtonElement).disabled;

/** What the data server answers a create it refuses, turned into the SDK's error by the store. */
async function refusal(data: Record<string, { code: string; message: string }>) {
  installFakeFetch().answerWith(() => ({
    status: 400,
    body: { status: 400, message: "Failed to create record.", data },
  }));
  return useCatalogueStore
    .getState()
    .addProduct({ name: "x", price: 1 })
    .then(
      () => null,
      (error: unknown) => error,
    );
}

describe("why Save is off", () => {
  it.each([
    [
      "en",
      null,
      ["Enter the item's name.", "Choose a category.", "Enter a selling price above 0."],
    ],
    ["en", { ...tea, name: "   " }, ["Enter the item's name."]],
    ["en", { ...tea, name: "n".repeat(256) }, ["The name can have at most 255 characters."]],
    ["en", { ...tea, price: 0 }, ["Enter a selling price above 0."]],
    ["ar", { ...tea, name: "" }, ["أدخل اسم الصنف."]],
    ["fr", { ...tea, name: "" }, ["Saisissez le nom de l'article."]],
  ] as const)("in %s, %o", (language, product, expected) => {
    useLanguageStore.setState({ language });
    open(product, vi.fn());
    expect(reasons()).toEqual(expected);
    expect(saveOff()).toBe(true);
  });

  it("says nothing once the form may be saved, and a 255-character name may", () => {
    open({ ...tea, name: "n".repeat(255) }, vi.fn());
    expect(screen.queryByTestId("editor-save-reasons")).toBeNull();
    expect(saveOff()).toBe(false);
  });
});

describe("the server's refusal under its field", () => {
  it.each([
    ["en", "At most 255 characters.", "Must be at least 0.", "cost_price: Must be at least 0."],
    ["ar", "255 حرفًا على الأكثر.", "يجب ألا يقل عن 0.", "cost_price: يجب ألا يقل عن 0."],
  ])("in %s: name, price and a field the editor lacks", async (language, name, price, other) => {
    useLanguageStore.setState({ language });
    const error = await refusal({
      name: {
        code: "validation_max_text_constraint",
        message: "Must be less than 255 character(s).",
      },
      price: { code: "validation_min_number_constraint", message: "Must be larger than 0." },
      cost_price: { code: "validation_min_number_constraint", message: "Must be larger than 0." },
    });
    const t = getTranslator(language);
    const onSave = vi.fn<SaveProduct>(async () => serverProblems(error, t));
    open(tea, onSave);
    await act(async () => fireEvent.click(screen.getByTestId("editor-save")));
    const messageOf = (testId: string) => {
      const described = screen.getByTestId(testId).getAttribute("aria-describedby");
      return described ? document.getElementById(described)?.textContent : null;
    };
    expect(messageOf("editor-name")).toBe(name);
    expect(messageOf("editor-price")).toBe(price);
    expect(reasons()).toEqual([other]);
    expect(screen.getByTestId("product-editor")).toBeTruthy();

    // Mending the name drops its refusal; the others stand until the next save.
    fireEvent.change(screen.getByTestId("editor-name"), { target: { value: "Mint tea" } });
    expect(messageOf("editor-name")).toBeNull();
    expect(messageOf("editor-price")).toBe(price);
  });

  it("a refusal naming no field gives the editor nothing to mark", async () => {
    const problems: EditorProblems = serverProblems(await refusal({}), getTranslator("en"));
    expect(problems).toEqual({});
    expect(serverProblems(new Error("offline"), getTranslator("en"))).toEqual({});
  });
});
