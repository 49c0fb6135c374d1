// A write another terminal overtook goes again as what this terminal changed only, made on the
// order as read again: the lines it added, removed or changed (field by field) and the order's
// fields it edited. What the other terminal wrote meanwhile stays. Where both changed the same
// field of a line or of the order, this write, the later one, wins, and the merge says so.
import { lineTotal, type CartLine } from "./cartLines";
import { withTotals } from "./orderTotals";

const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

type Fields = Record<string, unknown>;

/** What an order owes follows from these: a paid order's change of any of them moves it. */
export const MONEY_AND_LINES = ["items", "subtotal", "tax", "discount", "total", "tip"] as const;

/**
 * Whether `after` changes what the member sets of what `before` owes: a line, its quantity or
 * price, the discount or the tip. The totals follow from these; comparing them too would take a
 * stored total rounded another way for the member's change.
 */
export function changesWhatIsOwed(
  before: { items?: unknown; discount?: unknown; tip?: unknown },
  after: { items?: unknown; discount?: unknown; tip?: unknown },
): boolean {
  const lines = (items: unknown) =>
    (Array.isArray(items) ? (items as CartLine[]) : []).map((line) => [
      line.cartId ?? line.id,
      Number(line.quantity) || 0,
      lineTotal(line),
    ]);
  return (
    !same(lines(before.items), lines(after.items)) ||
    (Number(before.discount) || 0) !== (Number(after.discount) || 0) ||
    (Number(before.tip) || 0) !== (Number(after.tip) || 0)
  );
}

export interface Merge<T> {
  merged: T;
  /** Both terminals changed the same field, each its own way: this terminal's value was kept. */
  conflict: boolean;
}

/** Each field this terminal changed from `base`, on `fresh`; the rest as `fresh` has it. */
export function mergeFields<T extends Fields>(base: T, mine: T, fresh: T): Merge<T> {
  const merged: Fields = { ...fresh };
  let conflict = false;
  for (const key of new Set([...Object.keys(base), ...Object.keys(mine)])) {
    if (same(mine[key], base[key])) continue;
    if (!same(fresh[key], base[key]) && !same(fresh[key], mine[key])) conflict = true;
    if (key in mine) merged[key] = mine[key];
    else delete merged[key];
  }
  return { merged: merged as T, conflict };
}

/**
 * The lines as read again with this terminal's own line changes made on them: its new lines
 * added at the end, the lines it removed taken out, and each line it changed merged field by
 * field (its total worked out again). A line the other terminal removed while this one changed
 * it comes back: the later change wins.
 */
export function mergeLines(
  base: readonly CartLine[],
  mine: readonly CartLine[],
  fresh: readonly CartLine[],
): Merge<CartLine[]> {
  const was = new Map(base.map((l) => [l.cartId, l]));
  const now = new Map(mine.map((l) => [l.cartId, l]));
  const theirs = new Set(fresh.map((l) => l.cartId));
  const merged: CartLine[] = [];
  let conflict = false;
  const priced = (line: CartLine) => ({ ...line, totalPrice: lineTotal(line) });
  const unpriced = ({ totalPrice: _total, ...line }: CartLine) => line as CartLine;
  for (const line of fresh) {
    const before = was.get(line.cartId);
    const after = now.get(line.cartId);
    if (!before) merged.push(after && !same(after, line) ? priced(after) : line);
    else if (!after) conflict ||= !same(before, line);
    else if (same(after, before)) merged.push(line);
    else {
      // The total follows from the other fields: worked out again, never a conflict of its own.
      const field = mergeFields(unpriced(before), unpriced(after), unpriced(line));
      conflict ||= field.conflict;
      merged.push(priced(field.merged));
    }
  }
  for (const line of mine) {
    if (theirs.has(line.cartId)) continue;
    const before = was.get(line.cartId);
    if (!before) merged.push(line);
    else if (!same(before, line)) {
      conflict = true;
      merged.push(line);
    }
  }
  return { merged, conflict };
}

/** What the order page edits besides the lines; the rest (payment, kitchen) is the server's. */
const EDITED_FIELDS = [
  "status",
  "discount",
  "tax",
  "tip",
  "note",
  "customer",
  "customerId",
  "customerName",
  "customerPhone",
] as const;

type EditedOrder = { items: unknown[]; discount?: number; tax?: number };

const editedFields = (order: EditedOrder): Fields =>
  Object.fromEntries(EDITED_FIELDS.map((key) => [key, (order as Fields)[key]]));

/**
 * The order page's working copy made again on the order as read again: its line and field
 * changes since `base` on `fresh`, with `fresh`'s payment, and its totals worked out again.
 */
export function mergeEdit<O extends EditedOrder>(base: O, mine: O, fresh: O): Merge<O> {
  const lines = mergeLines(
    base.items as CartLine[],
    mine.items as CartLine[],
    fresh.items as CartLine[],
  );
  const fields = mergeFields(editedFields(base), editedFields(mine), editedFields(fresh));
  const merged = withTotals({ ...fresh, ...fields.merged, items: lines.merged } as O);
  return { merged, conflict: lines.conflict || fields.conflict };
}
