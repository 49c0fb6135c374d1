import { describe, expect, it } from "vitest";
import { MENU_EXAMPLE } from "./menuExample";
import { normalizeMenuName, parseMenuFile, planMenuImport, type MenuIssue } from "./menuFile";

const file = (categories: unknown, extra: Record<string, unknown> = { currency: "DZD" }) =>
  JSON.stringify({ ...extra, categories });
const oneProduct = (product: unknown) => file([{ name: "Pizzas", products: [product] }]);

describe("parseMenuFile refusals", () => {
  it.each([
    ["{not json", "(file)", /^Not valid JSON — /],
    ["[1, 2]", "(root)", "Expected a JSON object with a `categories` array."],
    ['"text"', "(root)", "Expected a JSON object with a `categories` array."],
    ['{"categories": {}}', "categories", "Missing or invalid `categories` — expected an array."],
    ["{}", "categories", "Missing or invalid `categories` — expected an array."],
    ['{"categories": []}', "categories", "`categories` is empty — there is nothing to import."],
    [file([{ products: [] }, 5]), "categories", "No usable categories were found."],
  ])("%s is refused at %s", (text, path, message) => {
    const { menu, issues } = parseMenuFile(text);
    expect(menu).toBeNull();
    const last = issues[issues.length - 1];
    expect(last.path).toBe(path);
    expect(last.severity).toBe("error");
    if (typeof message === "string") expect(last.message).toBe(message);
    else expect(last.message).toMatch(message);
  });
});

function issueFor(text: string): MenuIssue[] {
  return parseMenuFile(text).issues;
}

describe("parseMenuFile issues", () => {
  const P = "categories[0].products[0]";
  it.each<[string, string, MenuIssue]>([
    [
      "text price",
      oneProduct({ name: "Pizza", price: "12" }),
      {
        severity: "error",
        path: `${P}.price`,
        message: '"Pizza" has a non-numeric price ("12") — skipped.',
      },
    ],
    [
      "negative price",
      oneProduct({ name: "Pizza", price: -2.5 }),
      {
        severity: "error",
        path: `${P}.price`,
        message: '"Pizza" has a negative price (-2.5) — skipped.',
      },
    ],
    [
      "price 0",
      oneProduct({ name: "Pizza", price: 0 }),
      {
        severity: "warning",
        path: `${P}.price`,
        message: '"Pizza" is priced 0, which cannot be stored — treated as having no price.',
      },
    ],
    [
      "product not an object",
      oneProduct("Pizza"),
      { severity: "error", path: P, message: "Expected an object." },
    ],
    [
      "product without name",
      oneProduct({ name: "  ", price: 3 }),
      { severity: "error", path: `${P}.name`, message: "Product has no name — skipped." },
    ],
    [
      "variants not a list",
      oneProduct({ name: "Pizza", price: 3, variants: {} }),
      {
        severity: "warning",
        path: `${P}.variants`,
        message: '"Pizza" has a non-array `variants` — ignored.',
      },
    ],
    [
      "variant not an object",
      oneProduct({ name: "Pizza", price: 3, variants: [7] }),
      {
        severity: "warning",
        path: `${P}.variants[0]`,
        message: 'A variant of "Pizza" is not an object — dropped.',
      },
    ],
    [
      "variant without name",
      oneProduct({ name: "Pizza", price: 3, variants: [{ price: 4 }] }),
      {
        severity: "warning",
        path: `${P}.variants[0]`,
        message: 'A variant of "Pizza" has no name — dropped.',
      },
    ],
    [
      "variant priced 0",
      oneProduct({ name: "Pizza", price: 3, variants: [{ name: "Large", price: 0 }] }),
      {
        severity: "warning",
        path: `${P}.variants[0]`,
        message: 'Variant "Large" of "Pizza" has no usable price (0) — dropped.',
      },
    ],
    [
      "image not a text",
      oneProduct({ name: "Pizza", price: 3, image: 12 }),
      {
        severity: "warning",
        path: `${P}.image`,
        message: '"Pizza" has a non-string `image` — ignored.',
      },
    ],
    [
      "image as a web address",
      oneProduct({ name: "Pizza", price: 3, image: "https://x.test/p.jpg" }),
      {
        severity: "warning",
        path: `${P}.image`,
        message:
          '"Pizza" has a non-portable `image` (not a data: URI) — dropped so no broken reference is written.',
      },
    ],
    [
      "no currency",
      JSON.stringify({ categories: [{ name: "Pizzas", products: [] }] }),
      {
        severity: "warning",
        path: "currency",
        message: "No `currency` stated — prices are imported as plain numbers.",
      },
    ],
    [
      "category not an object",
      file(["Pizzas", { name: "Desserts", products: [] }]),
      { severity: "error", path: "categories[0]", message: "Expected an object." },
    ],
    [
      "category without name",
      file([{ products: [{ name: "A", price: 1 }] }, { name: "Desserts", products: [] }]),
      {
        severity: "error",
        path: "categories[0].name",
        message: "Category has no name — skipped, along with its products.",
      },
    ],
    [
      "category without products",
      file([{ name: "Pizzas" }]),
      {
        severity: "warning",
        path: "categories[0].products",
        message: '"Pizzas" has no `products` array — imported with no items.',
      },
    ],
    [
      "category named twice",
      file([
        { name: "Pizzas", products: [] },
        { name: " PIZZAS ", products: [] },
      ]),
      {
        severity: "warning",
        path: "categories[1].name",
        message:
          '"PIZZAS" appears more than once — its products are merged into the first occurrence.',
      },
    ],
    [
      "product listed twice",
      file([
        {
          name: "Pizzas",
          products: [
            { name: "Reine", price: 3 },
            { name: "reine", price: 4 },
          ],
        },
      ]),
      {
        severity: "warning",
        path: "categories[0].products[1].name",
        message: '"reine" is listed twice under "Pizzas" — only the first is imported.',
      },
    ],
  ])("%s", (_name, text, issue) => {
    expect(issueFor(text)).toEqual([issue]);
  });

  it("raises nothing for absent or null variants and absent, null or empty pictures", () => {
    const text = file([
      {
        name: "Pizzas",
        products: [
          { name: "A", price: 1, variants: null, image: null },
          { name: "B", price: 1, image: "" },
          { name: "C", price: null },
        ],
      },
    ]);
    expect(issueFor(text)).toEqual([]);
  });

  it("reads the kept entries trimmed, with positions among the kept ones", () => {
    const { menu } = parseMenuFile(
      JSON.stringify({
        restaurant: { name: "  Chez Nous " },
        currency: " € ",
        categories: [
          { name: 3 },
          {
            name: " Pizzas ",
            note: " n ",
            products: [
              { name: "Bad", price: -1 },
              {
                name: " Reine ",
                price: 9,
                description: " d ",
                price_text: " p ",
                needs_review: "yes",
                variants: [{ name: " Large ", price: 11 }, { name: "Tiny" }],
                image: " DATA:image/png;base64,AAAA ",
              },
            ],
          },
        ],
      }),
    );
    expect(menu).toEqual({
      restaurantName: "Chez Nous",
      currency: "€",
      categories: [
        {
          name: "Pizzas",
          note: "n",
          sortOrder: 0,
          products: [
            {
              name: "Reine",
              description: "d",
              price: 9,
              priceText: "p",
              needsReview: false,
              variants: [{ name: "Large", price: 11 }],
              image: "DATA:image/png;base64,AAAA",
              sortOrder: 0,
            },
          ],
        },
      ],
    });
  });

  it("lets a product skipped for its price leave its name to a later one", () => {
    const { menu } = parseMenuFile(
      oneProduct({ name: "Reine", price: "9" }).replace("]}]", ',{"name":"Reine","price":9}]}]'),
    );
    expect(menu!.categories[0].products.map((p) => [p.name, p.price, p.sortOrder])).toEqual([
      ["Reine", 9, 0],
    ]);
  });

  it("merges a category named twice into the first, which keeps its place", () => {
    const { menu } = parseMenuFile(
      file([
        { name: "Pizzas", note: "first", products: [{ name: "Reine", price: 9 }] },
        { name: "Desserts", products: [] },
        {
          name: "pizzas",
          products: [
            { name: "Régina", price: 9 },
            { name: "reine", price: 1 },
          ],
        },
      ]),
    );
    expect(menu!.categories.map((c) => [c.name, c.note, c.sortOrder])).toEqual([
      ["Pizzas", "first", 0],
      ["Desserts", "", 1],
    ]);
    expect(menu!.categories[0].products.map((p) => [p.name, p.sortOrder])).toEqual([
      ["Reine", 0],
      ["Régina", 1],
    ]);
  });
});

describe("normalizeMenuName", () => {
  it.each([
    ["Crème  Brûlée", "creme brulee"],
    ["L’été", "l'ete"],
    ["Chef\u02bcs", "chef's"],
    ["“Spécial”", '"special"'],
    ["\tThé\n à la   menthe ", "the a la menthe"],
  ])("%j reads as %j", (name, normal) => {
    expect(normalizeMenuName(name)).toBe(normal);
  });
});

describe("planMenuImport", () => {
  const plan = (
    text: string,
    categories: { id: string; name: string }[] = [],
    products: { id: string; name: string; categoryId?: string; category?: string }[] = [],
    unpriced: "skip" | "placeholder" = "skip",
  ) => {
    const { menu, issues } = parseMenuFile(text);
    return planMenuImport(menu!, categories, products, unpriced, issues);
  };

  it("matches categories and products by name whatever the accents, case, quotes and spacing", () => {
    const p = plan(
      file([
        {
          name: "  ENTRÉES ",
          products: [
            { name: "Salade  César", price: 10 },
            { name: "Chef’s soup", price: 5 },
            { name: "Burrata", price: 14 },
          ],
        },
      ]),
      [{ id: "c1", name: "Entrees" }],
      [
        { id: "p1", name: "salade cesar", categoryId: "c1" },
        { id: "p2", name: "Chef's Soup", category: "c1" },
        { id: "p3", name: "Burrata", categoryId: "other" },
      ],
    );
    expect(p.categories[0]).toMatchObject({ action: "reuse", existingId: "c1" });
    expect(p.categories[0].products.map((x) => [x.action, x.existingId])).toEqual([
      ["skip-existing", "p1"],
      ["skip-existing", "p2"],
      ["create", undefined],
    ]);
  });

  it("treats the same name in two categories as two products", () => {
    const p = plan(
      JSON.stringify(MENU_EXAMPLE),
      [{ id: "c1", name: "Entrées" }],
      [{ id: "p1", name: "Burrata", categoryId: "c1" }],
    );
    const burratas = p.categories.flatMap((c) =>
      c.products
        .filter((x) => x.product.name === "Burrata")
        .map((x) => [c.category.name, x.action]),
    );
    expect(burratas).toEqual([
      ["Entrées", "skip-existing"],
      ["Pizzas", "create"],
    ]);
  });

  it("never matches the products of a new category against existing ones", () => {
    const p = plan(
      file([{ name: "New", products: [{ name: "Tea", price: 1 }] }]),
      [],
      [{ id: "p1", name: "Tea", categoryId: "" }],
    );
    expect(p.categories[0].products[0].action).toBe("create");
  });

  it("plans the example file: 5 categories, 13 products, 3 skipped, 2 for review", () => {
    const p = plan(JSON.stringify(MENU_EXAMPLE));
    expect(p.summary).toEqual({
      categoriesInFile: 5,
      categoriesToCreate: 5,
      categoriesReused: 0,
      productsInFile: 16,
      productsToCreate: 13,
      productsSkippedExisting: 0,
      productsSkippedUnpriced: 3,
      placeholders: 0,
      needsReview: 2,
      errors: 0,
      warnings: 0,
    });
    expect(p.nothingToDo).toBe(false);
  });

  it("plans the example with placeholders: 16 to create, three of them placeholders", () => {
    const p = plan(JSON.stringify(MENU_EXAMPLE), [], [], "placeholder");
    expect(p.summary).toMatchObject({
      productsToCreate: 16,
      placeholders: 3,
      productsSkippedUnpriced: 0,
    });
    const placeholders = p.categories.flatMap((c) =>
      c.products.filter((x) => x.placeholder).map((x) => x.product.name),
    );
    expect(placeholders).toEqual(["Napolitaine", "Daurade", "Loup de mer"]);
  });

  it("has nothing to do when every category and product exists", () => {
    const p = plan(
      file([{ name: "Drinks", products: [{ name: "Tea", price: 1 }, { name: "Soup" }] }]),
      [{ id: "c1", name: "drinks" }],
      [{ id: "p1", name: "TEA", categoryId: "c1" }],
    );
    expect(p.nothingToDo).toBe(true);
    expect(p.summary).toMatchObject({ categoriesReused: 1, productsSkippedUnpriced: 1 });
  });

  it("counts the issues it was given", () => {
    const p = plan(oneProduct({ name: "Pizza", price: "12" }).replace('"currency":"DZD",', ""));
    expect([p.summary.errors, p.summary.warnings]).toEqual([1, 1]);
  });
});
