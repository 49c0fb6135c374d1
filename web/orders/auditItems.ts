// Reading the order lines stored in an audit entry and telling what changed between two lists.
type Line = Record<string, unknown>;

const isRecord = (v: unknown): v is Line =>
  typeof v === "object" && v !== null && !Array.isArray(v);
const records = (list: unknown[]) => list.filter(isRecord);

function parseJsonList(text: string): Line[] {
  const trimmed = text.trim();
  if (!trimmed.startsWith("[")) return [];
  try {
    const parsed: unknown = JSON.parse(trimmed);
    return Array.isArray(parsed) ? records(parsed) : [];
  } catch {
    return [];
  }
}

const fromCodes = (codes: ArrayLike<number>) =>
  Array.from(codes, (c) => String.fromCharCode(Number(c))).join("");

/** Lines held as a list, a JSON text, or the character codes of that text (list or bytes). */
export function parseItemList(value: unknown): Line[] {
  if (Array.isArray(value)) {
    if (typeof value[0] === "number") return parseJsonList(fromCodes(value as number[]));
    return records(value);
  }
  if (typeof value === "string") return parseJsonList(value);
  if (value instanceof Uint8Array) return parseJsonList(fromCodes(value));
  return [];
}

export type ItemChangeKind =
  | "added"
  | "removed"
  | "weight"
  | "quantity"
  | "price"
  | "variant"
  | "addons"
  | "discount"
  | "note";

export interface ItemChange {
  key: string;
  kind: ItemChangeKind;
  name: string;
  productId: string;
  before?: Line;
  after?: Line;
}

const text = (v: unknown) => (v === undefined || v === null ? "" : String(v));
const num = (v: unknown) => {
  const n = typeof v === "number" ? v : Number.parseFloat(text(v));
  return Number.isFinite(n) ? n : 0;
};
const productOf = (l: Line) => text(l.productId ?? l.id);
const variantOf = (l: Line) => {
  const v = l.variant ?? l.selectedVariant;
  return isRecord(v) ? text(v.id) : text(l.variantId);
};
const addonIds = (l: Line) => {
  const list = l.addons ?? l.selectedAddons;
  return (Array.isArray(list) ? list : []).map((a) => (isRecord(a) ? text(a.id) : text(a))).sort();
};
const weighed = (l: Line) => l.isWeight === true;
const identity = (l: Line) =>
  [productOf(l), variantOf(l), addonIds(l).join(","), weighed(l) ? "w" : "u"].join("|");
const quantityOf = (l: Line) =>
  l.quantity === undefined || l.quantity === null ? 1 : num(l.quantity);

export function diffOrderItems(beforeValue: unknown, afterValue: unknown): ItemChange[] {
  const before = parseItemList(beforeValue);
  const after = parseItemList(afterValue);
  const uniqueIds = (list: Line[]) => {
    const counts = new Map<string, number>();
    for (const l of list)
      if (text(l.cartId)) counts.set(text(l.cartId), (counts.get(text(l.cartId)) ?? 0) + 1);
    return counts;
  };
  const bIds = uniqueIds(before);
  const aIds = uniqueIds(after);
  const pairs: [Line, Line][] = [];
  const usedBefore = new Set<Line>();
  const pairedAfter = new Set<Line>();
  for (const a of after) {
    const id = text(a.cartId);
    if (!id || aIds.get(id) !== 1 || bIds.get(id) !== 1) continue;
    const b = before.find((x) => text(x.cartId) === id)!;
    pairs.push([b, a]);
    usedBefore.add(b);
    pairedAfter.add(a);
  }
  for (const a of after) {
    if (pairedAfter.has(a)) continue;
    const b = before.find((x) => !usedBefore.has(x) && identity(x) === identity(a));
    if (!b) continue;
    pairs.push([b, a]);
    usedBefore.add(b);
    pairedAfter.add(a);
  }
  const keyOf = (l: Line, kind: string) =>
    `item:${text(l.cartId) || productOf(l) || identity(l)}:${kind}`;
  const change = (kind: ItemChangeKind, line: Line, b?: Line, a?: Line): ItemChange => ({
    key: keyOf(line, kind),
    kind,
    name: text(line.name).trim(),
    productId: productOf(line),
    ...(b ? { before: b } : {}),
    ...(a ? { after: a } : {}),
  });
  const out: ItemChange[] = [];
  for (const a of after) if (!pairedAfter.has(a)) out.push(change("added", a, undefined, a));
  for (const b of before) if (!usedBefore.has(b)) out.push(change("removed", b, b));
  for (const [b, a] of pairs) {
    const either = weighed(b) || weighed(a);
    if (either && num(b.weight) !== num(a.weight)) out.push(change("weight", a, b, a));
    if (!either && quantityOf(b) !== quantityOf(a)) out.push(change("quantity", a, b, a));
    if (
      quantityOf(b) === quantityOf(a) &&
      (num(b.basePrice) !== num(a.basePrice) || num(b.totalPrice) !== num(a.totalPrice))
    )
      out.push(change("price", a, b, a));
    if (variantOf(b) !== variantOf(a)) out.push(change("variant", a, b, a));
    if (addonIds(b).join(",") !== addonIds(a).join(",")) out.push(change("addons", a, b, a));
    if (num(b.discount) !== num(a.discount)) out.push(change("discount", a, b, a));
    if (text(b.note) !== text(a.note)) out.push(change("note", a, b, a));
  }
  return out;
}

const without = (list: Line[], fields: readonly string[]) =>
  JSON.stringify(
    list.map((l) => Object.fromEntries(Object.entries(l).filter(([k]) => !fields.includes(k)))),
  );
const KITCHEN = ["kitchenStatus", "sentQuantity"] as const;
const COGS = ["unitCogs", "totalCogs", "grossProfit"] as const;

/** Why two line lists differ when no visible change does: kitchen states, cost figures, both. */
export function classifyItemChange(
  beforeValue: unknown,
  afterValue: unknown,
): "kitchen" | "cogs" | "system" | null {
  const before = parseItemList(beforeValue);
  const after = parseItemList(afterValue);
  if (before.length === 0 || before.length !== after.length) return null;
  if (diffOrderItems(before, after).length > 0) return null;
  if (JSON.stringify(before) === JSON.stringify(after)) return null;
  if (without(before, KITCHEN) === without(after, KITCHEN)) return "kitchen";
  if (without(before, COGS) === without(after, COGS)) return "cogs";
  if (without(before, [...KITCHEN, ...COGS]) === without(after, [...KITCHEN, ...COGS]))
    return "system";
  return null;
}
