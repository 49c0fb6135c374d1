// The stock collections as the pages read them: snake_case records to camelCase objects, and
// back for the fields a page may write (only the fields given are sent).
import type { RecordModel } from "pocketbase";
import { list, num, text } from "../shell/recordFields";

export type IngredientType = "ingredient" | "packaging" | "disposable" | "cleaning" | "other";
export const INGREDIENT_TYPES: readonly IngredientType[] = [
  "ingredient",
  "packaging",
  "disposable",
  "cleaning",
  "other",
];

export interface Ingredient {
  id: string;
  name: string;
  type: IngredientType;
  category: string;
  unit: string;
  minStock: number;
  stock: number;
  cost: number;
  lastCost: number;
  lastCostDate: string;
  lastSupplierId: string;
  supplierId: string;
  sku: string;
  barcode: string;
  location: string;
  isActive: boolean;
  note: string;
  created: string;
  updated: string;
}
export type IngredientInput = Partial<
  Pick<
    Ingredient,
    | "name"
    | "type"
    | "category"
    | "unit"
    | "minStock"
    | "stock"
    | "cost"
    | "supplierId"
    | "sku"
    | "barcode"
    | "location"
    | "isActive"
    | "note"
  >
>;

export interface Supplier {
  id: string;
  name: string;
  phone: string;
  email: string;
  contactPerson: string;
  address: string;
  note: string;
  isActive: boolean;
  openingBalance: number;
  paymentTerms: string;
  paymentDueDays: number;
  creditLimit: number;
  created: string;
  updated: string;
}
export type SupplierInput = Partial<Omit<Supplier, "id" | "created" | "updated">>;

export type MovementType = "receive" | "adjustment" | "waste" | "consume";
export interface StockMovement {
  id: string;
  ingredientId: string;
  type: MovementType;
  qty: number;
  direction: "in" | "out";
  unit: string;
  unitCost: number;
  value: number;
  refType: string;
  refId: string;
  reason: string;
  note: string;
  userId: string;
  created: string;
  updated: string;
}

export interface ReceiptLine {
  ingredientId: string;
  qty: number;
  unitCost: number;
}
/**
 * Where a stock receipt or a supplier payment stands. A cancelled entry is kept, with who
 * cancelled it and when; `reversesId` names the entry a reversing one undoes.
 */
export interface EntryStanding {
  status: "active" | "cancelled";
  cancelledAt: string;
  cancelledBy: string;
  reversesId: string;
  created: string;
  updated: string;
}

export function standingOf(r: RecordModel): EntryStanding {
  return {
    status: text(r.status) === "cancelled" ? "cancelled" : "active",
    cancelledAt: text(r.cancelled_at),
    cancelledBy: text(r.cancelled_by),
    reversesId: text(r.reverses_id),
    created: text(r.created),
    updated: text(r.updated),
  };
}

export interface StockReceipt extends EntryStanding {
  id: string;
  supplierId: string;
  date: string;
  reference: string;
  supplierRef: string;
  items: ReceiptLine[];
  totalValue: number;
  note: string;
  userId: string;
  paymentMethod: string;
  registerId: string;
  dueDate: string;
}

export interface CountLine {
  ingredientId: string;
  theoretical: number;
  physical: number;
  diff: number;
  reason: string;
}
export interface InventoryCount {
  id: string;
  date: string;
  status: "draft" | "finalized";
  items: CountLine[];
  note: string;
  userId: string;
  created: string;
  updated: string;
}

export type RecipeOwner = "product" | "variant" | "supplement";
export interface RecipeLink {
  id: string;
  ownerType: RecipeOwner;
  ownerId: string;
  productId: string;
  ingredientId: string;
  qty: number;
  unit: string;
}

const bool = (value: unknown) => value !== false;

export function ingredientOf(r: RecordModel): Ingredient {
  const type = text(r.type) as IngredientType;
  return {
    id: r.id,
    name: text(r.name),
    type: INGREDIENT_TYPES.includes(type) ? type : "ingredient",
    category: text(r.category),
    unit: text(r.unit),
    minStock: num(r.min_stock),
    stock: num(r.stock),
    cost: num(r.cost),
    lastCost: num(r.last_cost),
    lastCostDate: text(r.last_cost_date),
    lastSupplierId: text(r.last_supplier_id),
    supplierId: text(r.supplier_id),
    sku: text(r.sku),
    barcode: text(r.barcode),
    location: text(r.location),
    isActive: bool(r.is_active),
    note: text(r.note),
    created: text(r.created),
    updated: text(r.updated),
  };
}

/** Only the fields given are sent; the ledger's own fields are never among them. */
export function ingredientWrite(input: IngredientInput): Record<string, unknown> {
  const pairs: [string, unknown][] = [
    ["name", input.name],
    ["type", input.type],
    ["category", input.category],
    ["unit", input.unit],
    ["min_stock", input.minStock],
    ["stock", input.stock],
    ["cost", input.cost],
    ["supplier_id", input.supplierId],
    ["sku", input.sku],
    ["barcode", input.barcode],
    ["location", input.location],
    ["is_active", input.isActive],
    ["note", input.note],
  ];
  return Object.fromEntries(pairs.filter(([, v]) => v !== undefined));
}

export function supplierOf(r: RecordModel): Supplier {
  return {
    id: r.id,
    name: text(r.name),
    phone: text(r.phone),
    email: text(r.email),
    contactPerson: text(r.contact_person),
    address: text(r.address),
    note: text(r.note),
    isActive: bool(r.is_active),
    openingBalance: num(r.opening_balance),
    paymentTerms: text(r.payment_terms),
    paymentDueDays: num(r.payment_due_days),
    creditLimit: num(r.credit_limit),
    created: text(r.created),
    updated: text(r.updated),
  };
}

export function supplierWrite(input: SupplierInput): Record<string, unknown> {
  const pairs: [string, unknown][] = [
    ["name", input.name],
    ["phone", input.phone],
    ["email", input.email],
    ["contact_person", input.contactPerson],
    ["address", input.address],
    ["note", input.note],
    ["is_active", input.isActive],
    ["opening_balance", input.openingBalance],
    ["payment_terms", input.paymentTerms],
    ["payment_due_days", input.paymentDueDays],
    ["credit_limit", input.creditLimit],
  ];
  return Object.fromEntries(pairs.filter(([, v]) => v !== undefined));
}

export function movementOf(r: RecordModel): StockMovement {
  const type = text(r.type) as MovementType;
  const direction = text(r.direction);
  return {
    id: r.id,
    ingredientId: text(r.ingredient_id),
    type,
    qty: num(r.qty),
    direction:
      direction === "in" || direction === "out" ? direction : type === "receive" ? "in" : "out",
    unit: text(r.unit),
    unitCost: num(r.unit_cost),
    value: num(r.value),
    refType: text(r.ref_type),
    refId: text(r.ref_id),
    reason: text(r.reason),
    note: text(r.note),
    userId: text(r.user_id),
    created: text(r.created) || text(r.updated),
    updated: text(r.updated),
  };
}

const lineOf = (l: Record<string, unknown>): ReceiptLine => ({
  ingredientId: text(l.ingredientId),
  qty: num(l.qty),
  unitCost: num(l.unitCost),
});

export function receiptOf(r: RecordModel): StockReceipt {
  return {
    id: r.id,
    supplierId: text(r.supplier_id),
    date: text(r.date),
    reference: text(r.reference),
    supplierRef: text(r.supplier_ref),
    items: list<Record<string, unknown>>(r.items).map(lineOf),
    totalValue: num(r.total_value),
    note: text(r.note),
    userId: text(r.user_id),
    paymentMethod: text(r.payment_method),
    registerId: text(r.register_id),
    dueDate: text(r.due_date),
    ...standingOf(r),
  };
}

export function countOf(r: RecordModel): InventoryCount {
  return {
    id: r.id,
    date: text(r.date),
    status: text(r.status) === "finalized" ? "finalized" : "draft",
    items: list<Record<string, unknown>>(r.items).map((l) => ({
      ingredientId: text(l.ingredientId),
      theoretical: num(l.theoretical),
      physical: num(l.physical),
      diff: num(l.diff),
      reason: text(l.reason),
    })),
    note: text(r.note),
    userId: text(r.user_id),
    created: text(r.created),
    updated: text(r.updated),
  };
}

export function recipeLinkOf(r: RecordModel): RecipeLink {
  const owner = text(r.owner_type) as RecipeOwner;
  return {
    id: r.id,
    ownerType: owner === "variant" || owner === "supplement" ? owner : "product",
    ownerId: text(r.owner_id),
    productId: text(r.product_id),
    ingredientId: text(r.ingredient_id),
    qty: num(r.qty),
    unit: text(r.unit),
  };
}
