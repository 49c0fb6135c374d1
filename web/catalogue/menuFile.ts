// Menu files (JSON): reading one into a menu with its issues, and planning what an import would
// write against the cached catalogue. Both are pure; the writes live in menuImport.ts.

export type IssueSeverity = "error" | "warning";

export interface MenuIssue {
  severity: IssueSeverity;
  path: string;
  message: string;
}

export interface MenuVariant {
  name: string;
  price: number;
}

export interface MenuProduct {
  name: string;
  description: string;
  /** Null: the file states no usable price. */
  price: number | null;
  priceText: string;
  needsReview: boolean;
  variants: MenuVariant[];
  /** A data URI, or empty. */
  image: string;
  sortOrder: number;
}

export interface MenuCategory {
  name: string;
  note: string;
  sortOrder: number;
  products: MenuProduct[];
}

export interface ParsedMenu {
  restaurantName: string;
  currency: string;
  categories: MenuCategory[];
}

export interface ParsedMenuFile {
  menu: ParsedMenu | null;
  issues: MenuIssue[];
}

/**
 * The form names are compared in: accents, letter case, kind of quote and spacing do not count,
 * so a file typed on another keyboard still finds the menu's own records.
 */
export function normalizeMenuName(name: string): string {
  return name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[\u2018\u2019\u02bc]/g, "'")
    .replace(/[\u201c\u201d]/g, '"')
    .replace(/\s+/g, " ")
    .trim()
    .toLowerCase();
}

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function trimmed(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

const quoted = (name: string) => `"${name}"`;
const asJson = (value: unknown) => JSON.stringify(value === undefined ? null : value);

class IssueList {
  readonly all: MenuIssue[] = [];
  error(path: string, message: string) {
    this.all.push({ severity: "error", path, message });
  }
  warning(path: string, message: string) {
    this.all.push({ severity: "warning", path, message });
  }
}

function readVariants(value: unknown, path: string, product: string, issues: IssueList) {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) {
    issues.warning(path, `${quoted(product)} has a non-array \`variants\` — ignored.`);
    return [];
  }
  const kept: MenuVariant[] = [];
  value.forEach((variant, k) => {
    const at = `${path}[${k}]`;
    if (!isObject(variant)) {
      issues.warning(at, `A variant of ${quoted(product)} is not an object — dropped.`);
      return;
    }
    const name = trimmed(variant.name);
    if (!name) {
      issues.warning(at, `A variant of ${quoted(product)} has no name — dropped.`);
      return;
    }
    const price = variant.price;
    if (typeof price !== "number" || !Number.isFinite(price) || price <= 0) {
      issues.warning(
        at,
        `Variant ${quoted(name)} of ${quoted(product)} has no usable price (${asJson(price)}) — dropped.`,
      );
      return;
    }
    kept.push({ name, price });
  });
  return kept;
}

function readImage(value: unknown, path: string, product: string, issues: IssueList): string {
  if (value === undefined || value === null || value === "") return "";
  if (typeof value !== "string") {
    issues.warning(path, `${quoted(product)} has a non-string \`image\` — ignored.`);
    return "";
  }
  const image = value.trim();
  if (image === "") return "";
  if (!image.toLowerCase().startsWith("data:image/")) {
    issues.warning(
      path,
      `${quoted(product)} has a non-portable \`image\` (not a data: URI) — dropped so no broken reference is written.`,
    );
    return "";
  }
  return image;
}

/** Reads a menu file's text. Nothing is written; every problem found becomes an issue. */
export function parseMenuFile(text: string): ParsedMenuFile {
  const issues = new IssueList();
  let root: unknown;
  try {
    root = JSON.parse(text);
  } catch (error) {
    const detail = error instanceof Error ? error.message : String(error);
    issues.error("(file)", `Not valid JSON — ${detail}`);
    return { menu: null, issues: issues.all };
  }
  if (!isObject(root)) {
    issues.error("(root)", "Expected a JSON object with a `categories` array.");
    return { menu: null, issues: issues.all };
  }
  if (!Array.isArray(root.categories)) {
    issues.error("categories", "Missing or invalid `categories` — expected an array.");
    return { menu: null, issues: issues.all };
  }
  if (root.categories.length === 0) {
    issues.error("categories", "`categories` is empty — there is nothing to import.");
    return { menu: null, issues: issues.all };
  }
  const currency = trimmed(root.currency);
  if (!currency)
    issues.warning("currency", "No `currency` stated — prices are imported as plain numbers.");
  const restaurantName = isObject(root.restaurant) ? trimmed(root.restaurant.name) : "";

  const categories: MenuCategory[] = [];
  const byName = new Map<string, { category: MenuCategory; names: Set<string> }>();
  root.categories.forEach((raw, i) => {
    const path = `categories[${i}]`;
    if (!isObject(raw)) {
      issues.error(path, "Expected an object.");
      return;
    }
    const name = trimmed(raw.name);
    if (!name) {
      issues.error(`${path}.name`, "Category has no name — skipped, along with its products.");
      return;
    }
    const products = Array.isArray(raw.products) ? raw.products : [];
    if (!Array.isArray(raw.products))
      issues.warning(
        `${path}.products`,
        `${quoted(name)} has no \`products\` array — imported with no items.`,
      );
    const key = normalizeMenuName(name);
    let target = byName.get(key);
    if (target) {
      issues.warning(
        `${path}.name`,
        `${quoted(name)} appears more than once — its products are merged into the first occurrence.`,
      );
    } else {
      const category = {
        name,
        note: trimmed(raw.note),
        sortOrder: categories.length,
        products: [],
      };
      target = { category, names: new Set() };
      byName.set(key, target);
      categories.push(category);
    }
    const { category, names } = target;

    products.forEach((item, j) => {
      const at = `${path}.products[${j}]`;
      if (!isObject(item)) {
        issues.error(at, "Expected an object.");
        return;
      }
      const productName = trimmed(item.name);
      if (!productName) {
        issues.error(`${at}.name`, "Product has no name — skipped.");
        return;
      }
      const productKey = normalizeMenuName(productName);
      if (names.has(productKey)) {
        issues.warning(
          `${at}.name`,
          `${quoted(productName)} is listed twice under ${quoted(category.name)} — only the first is imported.`,
        );
        return;
      }
      let price: number | null = null;
      const stated = item.price;
      if (typeof stated === "number") {
        if (stated < 0) {
          issues.error(
            `${at}.price`,
            `${quoted(productName)} has a negative price (${stated}) — skipped.`,
          );
          return;
        }
        if (stated === 0)
          issues.warning(
            `${at}.price`,
            `${quoted(productName)} is priced 0, which cannot be stored — treated as having no price.`,
          );
        else price = stated;
      } else if (stated !== undefined && stated !== null) {
        issues.error(
          `${at}.price`,
          `${quoted(productName)} has a non-numeric price (${asJson(stated)}) — skipped.`,
        );
        return;
      }
      names.add(productKey);
      category.products.push({
        name: productName,
        description: trimmed(item.description),
        price,
        priceText: trimmed(item.price_text),
        needsReview: item.needs_review === true,
        variants: readVariants(item.variants, `${at}.variants`, productName, issues),
        image: readImage(item.image, `${at}.image`, productName, issues),
        sortOrder: category.products.length,
      });
    });
  });

  if (categories.length === 0) {
    issues.error("categories", "No usable categories were found.");
    return { menu: null, issues: issues.all };
  }
  return { menu: { restaurantName, currency, categories }, issues: issues.all };
}

export type UnpricedHandling = "skip" | "placeholder";

export interface ExistingCategory {
  id: string;
  name: string;
}

export interface ExistingProduct {
  id: string;
  name: string;
  categoryId?: string;
  category?: string;
}

export type ProductAction = "create" | "skip-existing" | "skip-unpriced";

export interface PlannedProduct {
  product: MenuProduct;
  action: ProductAction;
  /** The menu's product of the same name, for "skip-existing". */
  existingId?: string;
  /** Created inactive at price 1 and marked for review. */
  placeholder: boolean;
}

export interface PlannedCategory {
  category: MenuCategory;
  action: "reuse" | "create";
  existingId?: string;
  products: PlannedProduct[];
}

export interface ImportSummary {
  categoriesInFile: number;
  categoriesToCreate: number;
  categoriesReused: number;
  productsInFile: number;
  productsToCreate: number;
  productsSkippedExisting: number;
  productsSkippedUnpriced: number;
  placeholders: number;
  needsReview: number;
  errors: number;
  warnings: number;
}

export interface ImportPlan {
  restaurantName: string;
  currency: string;
  unpriced: UnpricedHandling;
  categories: PlannedCategory[];
  issues: MenuIssue[];
  summary: ImportSummary;
  nothingToDo: boolean;
}

// A key no existing category id can take, for the products of a category still to create.
const NEW_CATEGORY_KEY = "\u0000new:";
const productKey = (categoryKey: string, name: string) =>
  `${categoryKey}\u0000${normalizeMenuName(name)}`;

/** What an import of `menu` would do to the menu as cached; nothing is written. */
export function planMenuImport(
  menu: ParsedMenu,
  existingCategories: readonly ExistingCategory[],
  existingProducts: readonly ExistingProduct[],
  unpriced: UnpricedHandling,
  issues: readonly MenuIssue[],
): ImportPlan {
  const categoryIds = new Map<string, string>();
  for (const c of existingCategories) {
    const key = normalizeMenuName(c.name);
    if (!categoryIds.has(key)) categoryIds.set(key, c.id);
  }
  const productIds = new Map<string, string>();
  for (const p of existingProducts) {
    const key = productKey(p.categoryId || p.category || "", p.name);
    if (!productIds.has(key)) productIds.set(key, p.id);
  }

  const summary: ImportSummary = {
    categoriesInFile: menu.categories.length,
    categoriesToCreate: 0,
    categoriesReused: 0,
    productsInFile: 0,
    productsToCreate: 0,
    productsSkippedExisting: 0,
    productsSkippedUnpriced: 0,
    placeholders: 0,
    needsReview: 0,
    errors: issues.filter((i) => i.severity === "error").length,
    warnings: issues.filter((i) => i.severity === "warning").length,
  };

  const categories = menu.categories.map((category, index): PlannedCategory => {
    const existingId = categoryIds.get(normalizeMenuName(category.name));
    if (existingId !== undefined) summary.categoriesReused += 1;
    else summary.categoriesToCreate += 1;
    const key = existingId ?? `${NEW_CATEGORY_KEY}${index}`;
    const products = category.products.map((product): PlannedProduct => {
      summary.productsInFile += 1;
      if (product.needsReview) summary.needsReview += 1;
      const existing = productIds.get(productKey(key, product.name));
      if (existing !== undefined) {
        summary.productsSkippedExisting += 1;
        return { product, action: "skip-existing", existingId: existing, placeholder: false };
      }
      if (product.price === null && unpriced === "skip") {
        summary.productsSkippedUnpriced += 1;
        return { product, action: "skip-unpriced", placeholder: false };
      }
      const placeholder = product.price === null;
      summary.productsToCreate += 1;
      if (placeholder) summary.placeholders += 1;
      return { product, action: "create", placeholder };
    });
    return existingId !== undefined
      ? { category, action: "reuse", existingId, products }
      : { category, action: "create", products };
  });

  return {
    restaurantName: menu.restaurantName,
    currency: menu.currency,
    unpriced,
    categories,
    issues: [...issues],
    summary,
    nothingToDo: summary.categoriesToCreate === 0 && summary.productsToCreate === 0,
  };
}
