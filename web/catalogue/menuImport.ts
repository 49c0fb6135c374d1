// Carrying out an import plan: one create per record, categories first, in file order. A failed
// record is listed and the others go on; nothing is rolled back, so what was created stays.
import { messageOf } from "../shell/errorMessage";
import { useSettingsStore } from "../settings/useSettingsStore";
import { categoriesApi } from "./categoriesApi";
import type { ImportPlan } from "./menuFile";
import { productsApi } from "./productsApi";

export type ImportPhase = "categories" | "products" | "refresh";

export interface ImportProgress {
  phase: ImportPhase;
  done: number;
  total: number;
  label: string;
}

export interface ImportFailure {
  kind: "category" | "product";
  name: string;
  /** The product's category name. */
  categoryName?: string;
  message: string;
}

export interface ImportOutcome {
  categoriesCreated: number;
  categoriesReused: number;
  productsCreated: number;
  productsSkipped: number;
  placeholdersCreated: number;
  failures: ImportFailure[];
}

export const CATEGORY_NOT_CREATED = "Its category could not be created.";

/** The data server's field errors when it gave any ("name: Cannot be blank."), else the message. */
export function importFailureMessage(error: unknown): string {
  const e = error as { response?: { data?: unknown }; message?: unknown } | null;
  const fields = e?.response?.data;
  if (fields && typeof fields === "object" && Object.keys(fields).length > 0) {
    return Object.entries(fields as Record<string, { message?: unknown } | null>)
      .map(([field, detail]) => {
        const message = typeof detail?.message === "string" && detail.message ? detail.message : "";
        return `${field}: ${message || "invalid"}`;
      })
      .join(", ");
  }
  return messageOf(error);
}

export async function importMenuJson(
  plan: ImportPlan,
  onProgress: (progress: ImportProgress) => void = () => {},
): Promise<ImportOutcome> {
  const outcome: ImportOutcome = {
    categoriesCreated: 0,
    categoriesReused: 0,
    productsCreated: 0,
    productsSkipped: 0,
    placeholdersCreated: 0,
    failures: [],
  };
  const productTotal = plan.categories.reduce(
    (n, c) => n + c.products.filter((p) => p.action === "create").length,
    0,
  );
  const categoryTotal = plan.categories.filter((c) => c.action === "create").length;

  const ids = new Map<number, string>();
  let done = 0;
  for (const [index, planned] of plan.categories.entries()) {
    if (planned.action === "reuse") {
      ids.set(index, planned.existingId!);
      outcome.categoriesReused += 1;
      continue;
    }
    const name = planned.category.name;
    onProgress({ phase: "categories", done, total: categoryTotal, label: name });
    try {
      const created = await categoriesApi.create({
        name,
        isActive: true,
        sortOrder: planned.category.sortOrder,
      });
      ids.set(index, created.id);
      outcome.categoriesCreated += 1;
    } catch (error) {
      outcome.failures.push({ kind: "category", name, message: importFailureMessage(error) });
      for (const p of planned.products)
        if (p.action === "create")
          outcome.failures.push({
            kind: "product",
            name: p.product.name,
            categoryName: name,
            message: CATEGORY_NOT_CREATED,
          });
    }
    done += 1;
  }

  done = 0;
  for (const [index, planned] of plan.categories.entries()) {
    const categoryId = ids.get(index);
    for (const p of planned.products) {
      if (p.action !== "create") {
        outcome.productsSkipped += 1;
        continue;
      }
      if (categoryId === undefined) continue;
      const { product } = p;
      onProgress({ phase: "products", done, total: productTotal, label: product.name });
      const stamp = Date.now();
      try {
        await productsApi.create({
          name: product.name,
          description: product.description,
          price: p.placeholder ? 1 : (product.price ?? 1),
          category: categoryId,
          isActive: !p.placeholder,
          sortOrder: product.sortOrder,
          needsReview: product.needsReview || p.placeholder,
          priceText: product.priceText,
          variants: product.variants.map((v, k) => ({
            id: `v-${stamp}-${k}`,
            name: v.name,
            price: v.price,
          })),
          ...(product.image ? { image: product.image } : {}),
        });
        outcome.productsCreated += 1;
        if (p.placeholder) outcome.placeholdersCreated += 1;
      } catch (error) {
        outcome.failures.push({
          kind: "product",
          name: product.name,
          categoryName: planned.category.name,
          message: importFailureMessage(error),
        });
      }
      done += 1;
    }
  }

  onProgress({ phase: "refresh", done: productTotal, total: productTotal, label: "" });
  try {
    await useSettingsStore.getState().syncData();
  } catch {
    // The outcome stands; the cache catches up at its next load.
  }
  return outcome;
}
