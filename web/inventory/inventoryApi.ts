// One API object per stock collection. Lists read every match in pages of 500; the writes that
// touch stock, receipts, counts and recipes go through the data server's routes, each one
// transaction, so a page never moves stock by itself.
import type { RecordModel, RecordSubscription } from "pocketbase";
import { createdBound, statusOf } from "../shell/recordFields";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";
import {
  countOf,
  ingredientOf,
  ingredientWrite,
  movementOf,
  receiptOf,
  recipeLinkOf,
  supplierOf,
  supplierWrite,
  type CountLine,
  type Ingredient,
  type IngredientInput,
  type InventoryCount,
  type RecipeOwner,
  type StockMovement,
  type StockReceipt,
  type Supplier,
  type SupplierInput,
} from "./inventoryRecords";

export const PAGE_SIZE = 500;

/** Every record matching the filter, read 500 at a time. */
export async function readAll(
  collection: string,
  options: { filter?: string; sort?: string; fields?: string } = {},
): Promise<RecordModel[]> {
  const out: RecordModel[] = [];
  for (let page = 1; ; page++) {
    const answer = await pb.collection(collection).getList(page, PAGE_SIZE, {
      ...options,
      skipTotal: true,
      requestKey: null,
    });
    out.push(...answer.items);
    if (answer.items.length < PAGE_SIZE) return out;
  }
}

/** A range bound as stored dates compare: UTC text with a blank for the "T". */
export const bound = (iso: string) => createdBound(new Date(iso));

const rangeFilter = (field: string, from: string, to: string, extra = "") =>
  pb.filter(`${field} >= {:from} && ${field} <= {:to}${extra}`, {
    from: bound(from),
    to: bound(to),
  });

export type Change = "create" | "update" | "delete";

function subscriber<T>(collection: string, map: (r: RecordModel) => T) {
  return async (callback: (action: Change, record: T) => void) =>
    safeUnsubscribe(
      await pb
        .collection(collection)
        .subscribe("*", (e: RecordSubscription) => callback(e.action as Change, map(e.record))),
    );
}

function masterApi<T, I>(
  collection: string,
  map: (r: RecordModel) => T,
  write: (input: I) => Record<string, unknown>,
) {
  return {
    getAll: async () => (await readAll(collection, { sort: "name" })).map(map),
    getById: async (id: string) => map(await pb.collection(collection).getOne(id)),
    create: async (input: I) => map(await pb.collection(collection).create(write(input))),
    update: async (id: string, changes: I) =>
      map(await pb.collection(collection).update(id, write(changes))),
    delete: async (id: string) => {
      await pb.collection(collection).delete(id);
    },
    subscribe: subscriber(collection, map),
  };
}

export const ingredientsApi = masterApi<Ingredient, IngredientInput>(
  "ingredients",
  ingredientOf,
  ingredientWrite,
);
export const suppliersApi = masterApi<Supplier, SupplierInput>(
  "suppliers",
  supplierOf,
  supplierWrite,
);

/** The signed-in member, empty when nobody is signed in. */
export const signedInId = () => pb.authStore.record?.id ?? "";

export interface MovementInput {
  ingredientId: string;
  type: "waste" | "adjustment";
  direction: "in" | "out";
  qty: number;
  unitCost?: number;
  value?: number;
  refType: string;
  reason: string;
  note?: string;
}

export interface MovementOverview {
  consumption: number;
  waste: number;
  topConsumed: { ingredientId: string; value: number }[];
  recent: StockMovement[];
}

export const stockMovementsApi = {
  getRecent: async (limit = 200) =>
    (
      await pb
        .collection("stock_movements")
        .getList(1, limit, { sort: "-created", skipTotal: true })
    ).items.map(movementOf),
  getByIngredient: async (ingredientId: string, limit = 200) =>
    (
      await pb.collection("stock_movements").getList(1, limit, {
        sort: "-created",
        skipTotal: true,
        filter: pb.filter("ingredient_id = {:id}", { id: ingredientId }),
      })
    ).items.map(movementOf),
  getByIngredientRange: async (ingredientId: string, from: string, to: string) =>
    (
      await readAll("stock_movements", {
        sort: "-created",
        filter: pb.filter("ingredient_id = {:id} && created >= {:from} && created <= {:to}", {
          id: ingredientId,
          from: bound(from),
          to: bound(to),
        }),
      })
    ).map(movementOf),
  getByRange: async (from: string, to: string): Promise<StockMovement[]> =>
    (
      await readAll("stock_movements", {
        sort: "-created",
        filter: rangeFilter("created", from, to),
      })
    ).map(movementOf),
  /** The overview's sums for a period, added up by the data server rather than read row by row. */
  overview: async (from: string, to: string): Promise<MovementOverview> => {
    const answer = await pb.send("/api/inventory/overview", {
      method: "POST",
      body: { from, to },
    });
    return {
      consumption: Number(answer.consumption) || 0,
      waste: Number(answer.waste) || 0,
      topConsumed: (answer.topConsumed ?? []).map((r: { ingredientId: string; value: number }) => ({
        ingredientId: String(r.ingredientId),
        value: Number(r.value) || 0,
      })),
      recent: (answer.recent ?? []).map(movementOf),
    };
  },
  /** The pages write waste and opening entries only; the server stamps the member and time. */
  create: async (m: MovementInput) =>
    movementOf(
      await pb.collection("stock_movements").create({
        ingredient_id: m.ingredientId,
        type: m.type,
        direction: m.direction,
        qty: Math.abs(m.qty),
        unit_cost: m.unitCost,
        value: m.value,
        ref_type: m.refType,
        reason: m.reason,
        note: m.note,
        user_id: signedInId(),
      }),
    ),
  /** A correction to `target`, refused with 409 `stock_changed` when the stock moved since. */
  adjust: (body: { ingredientId: string; target: number; expectedStock: number; reason: string }) =>
    pb.send("/api/inventory/adjust", { method: "POST", body }),
  subscribe: subscriber("stock_movements", movementOf),
};

export interface ReceiveBody {
  idempotencyKey: string;
  receipt: {
    supplierId: string;
    date: string;
    reference: string;
    supplierRef: string;
    note: string;
    paymentMethod: string;
    registerId: string;
    dueDate: string;
    items: { ingredientId: string; qty: number; unitCost: number }[];
  };
  payment: { amount: number; method: string; registerId: string } | null;
}

export interface ReceiptChanges {
  items: { ingredientId: string; qty: number; unitCost: number }[];
  supplierId?: string;
  date?: string;
  reference?: string;
  supplierRef?: string;
  note?: string;
  paymentMethod?: string;
  registerId?: string;
  dueDate?: string;
}

/** "RCV-" and the number, at least four digits. */
export function referenceOf(n: number): string {
  return `RCV-${String(n).padStart(4, "0")}`;
}

/** The number after the highest stored reference, read by number on the server. */
async function nextReference(): Promise<string> {
  try {
    const answer = await pb.send("/api/inventory/receipts/next-reference", { method: "GET" });
    return String(answer.nextReference);
  } catch (error) {
    if (statusOf(error) !== 404) return referenceOf(1);
  }
  // An older server without the route: the highest reference in text order.
  try {
    const { items } = await pb.collection("stock_receipts").getList(1, 1, {
      filter: 'reference ~ "RCV-"',
      sort: "-reference",
    });
    const m = /^RCV-(\d+)$/.exec(String(items[0]?.reference ?? ""));
    return referenceOf(m ? Number(m[1]) + 1 : 1);
  } catch {
    return referenceOf(1);
  }
}

export const stockReceiptsApi = {
  getAll: async () => (await readAll("stock_receipts", { sort: "-date" })).map(receiptOf),
  getById: async (id: string) => receiptOf(await pb.collection("stock_receipts").getOne(id)),
  getByRange: async (from: string, to: string) =>
    (await readAll("stock_receipts", { sort: "-date", filter: rangeFilter("date", from, to) })).map(
      receiptOf,
    ),
  getByRangePaged: async (from: string, to: string, page = 1, perPage = 20) => {
    const answer = await pb.collection("stock_receipts").getList(page, perPage, {
      sort: "-date",
      filter: rangeFilter("date", from, to),
      requestKey: null,
    });
    return {
      items: answer.items.map(receiptOf),
      totalPages: answer.totalPages,
      totalItems: answer.totalItems,
      page: answer.page,
    };
  },
  getBySupplier: async (supplierId: string) =>
    (
      await readAll("stock_receipts", {
        sort: "-date",
        filter: pb.filter("supplier_id = {:id}", { id: supplierId }),
      })
    ).map(receiptOf),
  nextReference,
  receiveAtomic: (body: ReceiveBody): Promise<{ receiptId: string }> =>
    pb.send("/api/inventory/receive", { method: "POST", body }),
  /** Whether a draft's key already saved a receipt: asked after a save's answer was lost. */
  landed: (
    idempotencyKey: string,
  ): Promise<{ landed: boolean; receiptId?: string; reference?: string }> =>
    pb.send("/api/inventory/receive/landed", {
      method: "POST",
      body: { idempotencyKey },
      requestKey: null,
    }),
  update: async (id: string, changes: ReceiptChanges): Promise<StockReceipt> =>
    receiptOf(
      (await pb.send("/api/inventory/receipts/edit", { method: "POST", body: { id, ...changes } }))
        .receipt,
    ),
  cancel: async (id: string): Promise<StockReceipt> =>
    receiptOf(
      (await pb.send("/api/inventory/receipts/cancel", { method: "POST", body: { id } })).receipt,
    ),
};

export interface CountInput {
  date?: string;
  status?: "draft" | "finalized";
  items?: CountLine[];
  note?: string;
}

export const inventoryCountsApi = {
  getAll: async () => (await readAll("inventory_counts", { sort: "-date" })).map(countOf),
  getByRange: async (from: string, to: string) =>
    (
      await readAll("inventory_counts", { sort: "-date", filter: rangeFilter("date", from, to) })
    ).map(countOf),
  getById: async (id: string) => countOf(await pb.collection("inventory_counts").getOne(id)),
  save: async (id: string | null, count: CountInput): Promise<InventoryCount> => {
    const fields = {
      date: count.date ?? new Date().toISOString(),
      status: count.status ?? "draft",
      items: count.items ?? [],
      note: count.note ?? "",
      user_id: signedInId(),
    };
    const c = pb.collection("inventory_counts");
    return countOf(id ? await c.update(id, fields) : await c.create(fields));
  },
  /** Refused with 409 `stock_changed` when a stock moved since the page read it. */
  finalize: async (_id: string | null, count: CountInput): Promise<InventoryCount> =>
    countOf(
      (
        await pb.send("/api/inventory/counts/finalize", {
          method: "POST",
          body: { date: count.date, note: count.note ?? "", items: count.items ?? [] },
        })
      ).count,
    ),
  delete: async (id: string) => {
    await pb.collection("inventory_counts").delete(id);
  },
};

export const RECIPES_ROUTE = "/api/recipes/replace";

export interface RecipeLinkInput {
  ownerType: RecipeOwner;
  ownerId: string;
  ingredientId: string;
  qty: number;
  unit?: string;
}

export const recipeLinksApi = {
  getAll: async () => (await readAll("recipe_links")).map(recipeLinkOf),
  getByProduct: async (productId: string) =>
    (
      await readAll("recipe_links", { filter: pb.filter("product_id = {:id}", { id: productId }) })
    ).map(recipeLinkOf),
  getByOwner: async (ownerId: string) =>
    (await readAll("recipe_links", { filter: pb.filter("owner_id = {:id}", { id: ownerId }) })).map(
      recipeLinkOf,
    ),
  /**
   * The product's whole recipe, its variants' and add-ons' lines with it (all stored with the
   * product's id), in one transaction: a failure leaves the stored lines as they were.
   */
  replaceForProduct: async (productId: string, links: RecipeLinkInput[]) =>
    replaceRecipe(
      { productId },
      links.filter((l) => l.ownerId),
    ),
  /** One owner's lines alone, stored without a product, in one transaction. */
  replaceForOwner: async (ownerType: RecipeOwner, ownerId: string, links: RecipeLinkInput[]) =>
    replaceRecipe({ ownerType, ownerId }, links),
};

/** Sends the lines that have an ingredient and a quantity above 0 to the recipe route. */
async function replaceRecipe(
  whose: { productId: string } | { ownerType: RecipeOwner; ownerId: string },
  links: RecipeLinkInput[],
): Promise<void> {
  const kept = links.filter((l) => l.ingredientId && l.qty > 0);
  await pb.send(RECIPES_ROUTE, { method: "POST", body: { ...whose, links: kept } });
}
