// Line changes of the order detail page's edit mode: what each change sends to the kitchen and
// what the line becomes. Pure, so the page only runs the sends and the write in order.
import type { CartLine } from "../pos/orders/cartLines";
import { numberOrZero, toMajor, toMinor } from "../pos/core/minorUnits";

type KitchenFields = Pick<CartLine, "quantity" | "kitchenStatus" | "sentQuantity"> & {
  isNew?: unknown;
};

/** Units of a line already at the kitchen; lines stored before kitchen tracking count as sent. */
export function sentCountOf(line: KitchenFields | Record<string, unknown>): number {
  const l = line as KitchenFields;
  if (typeof l.sentQuantity === "number" && Number.isFinite(l.sentQuantity)) return l.sentQuantity;
  const untracked = l.kitchenStatus == null && !l.isNew;
  return l.kitchenStatus === "sent" || untracked ? numberOrZero(l.quantity) : 0;
}

export const pendingCountOf = (line: CartLine): number =>
  numberOrZero(line.quantity) - sentCountOf(line);

export interface StepPlan {
  /** Units to print on a deletion ticket first (0: none). */
  deletionUnits: number;
  /** Units to send to the kitchen right after (0: none). */
  sendUnits: number;
  /** The line after the step, or null when it is removed. */
  line: CartLine | null;
}

function withSent(line: CartLine, sent: number): CartLine {
  return {
    ...line,
    sentQuantity: sent,
    kitchenStatus: sent === line.quantity ? "sent" : "pending",
  };
}

/** A quantity step by +1 or −1 of a line that is not weighed. */
export function quantityStep(line: CartLine, d: 1 | -1, deletionTickets: boolean): StepPlan {
  const s = sentCountOf(line);
  const r = numberOrZero(line.quantity) + d;
  const deletionUnits = d < 0 && deletionTickets ? Math.max(0, s - r) : 0;
  const sendUnits = d > 0 && s > 0 ? d : 0;
  const n = d > 0 ? (s > 0 ? s + d : s) : Math.min(s, r);
  if (r < 1) return { deletionUnits, sendUnits, line: null };
  const unit = line.quantity > 0 ? line.totalPrice / line.quantity : line.basePrice;
  const next = { ...line, quantity: r, totalPrice: toMajor(toMinor(unit * r)) };
  return { deletionUnits, sendUnits, line: withSent(next, n) };
}

/**
 * The line once its kitchen send is known: when no ticket printed, the units sent by the step
 * stay pending so Send to Kitchen offers them again.
 */
export function afterSend(before: CartLine, plan: StepPlan, printed: boolean): StepPlan {
  if (printed || plan.sendUnits === 0 || !plan.line) return plan;
  return { ...plan, line: withSent(plan.line, sentCountOf(before)) };
}

/** Send to Kitchen of a line: its pending units, and the line marked sent. */
export function sendPendingPlan(line: CartLine): { units: number; line: CartLine } | null {
  const units = pendingCountOf(line);
  if (units <= 0) return null;
  return {
    units,
    line: { ...line, kitchenStatus: "sent", sentQuantity: line.quantity, isNew: false },
  };
}

/** A price or note change: the changed line is to be re-sent in full. */
export function editedForResend(line: CartLine, changes: { basePrice?: number; note?: string }) {
  const next = { ...line, ...changes, sentQuantity: 0, kitchenStatus: "pending" as const };
  const per = next.isWeight ? numberOrZero(next.weight) : numberOrZero(next.quantity);
  return { ...next, totalPrice: toMajor(toMinor(per * numberOrZero(next.basePrice))) };
}

/**
 * Writes one at a time: while one is in flight only the newest waiting write is kept. Each call
 * settles with the write that stored its value or a newer one, so a caller learns whether its
 * change reached the server.
 */
export function serialWriter<T>(write: (value: T) => Promise<void>) {
  type Waiter = { resolve: () => void; reject: (error: unknown) => void };
  let running = false;
  let queued: { value: T; waiters: Waiter[] } | null = null;
  const drain = async () => {
    running = true;
    while (queued) {
      const { value, waiters } = queued;
      queued = null;
      try {
        await write(value);
        waiters.forEach((w) => w.resolve());
      } catch (error) {
        waiters.forEach((w) => w.reject(error));
      }
    }
    running = false;
  };
  return (value: T): Promise<void> =>
    new Promise<void>((resolve, reject) => {
      const waiters = [...(queued?.waiters ?? []), { resolve, reject }];
      queued = { value, waiters };
      if (!running) void drain();
    });
}

export { withTotals } from "../pos/orders/orderTotals";

/** `updatedBy` of this page's writes: user, terminal, origin; the till reads the first two. */
export const editStamp = (userName: string | undefined, terminal: string): string =>
  `${userName || "User"}:${terminal}:order_edit`;

export interface PickableProduct {
  id: string;
  name: string;
  price: number;
  categoryId: string;
  availability: string;
  kitchenPrinterId?: string;
  isWeight?: boolean;
  weightUnit?: string;
}

/** Add Item's list: active products of the chosen category whose name holds the search. */
export function pickableProducts<P extends PickableProduct>(
  products: readonly P[],
  categoryId: string | null,
  search: string,
): P[] {
  const needle = search.trim().toLowerCase();
  return products.filter(
    (p) =>
      p.availability === "active" &&
      (!categoryId || p.categoryId === categoryId) &&
      p.name.toLowerCase().includes(needle),
  );
}

/** A product added on this page: one unit, not yet at the kitchen, no variant or add-ons. */
export function newLineOf(product: PickableProduct, cartId: string): CartLine {
  return {
    cartId,
    id: product.id,
    name: product.name,
    quantity: 1,
    basePrice: product.price,
    totalPrice: product.price,
    selectedAddons: [],
    kitchenStatus: "pending",
    isNew: true,
    kitchenPrinterId: product.kitchenPrinterId,
    isWeight: product.isWeight,
    weightUnit: product.weightUnit,
    weight: 0,
  };
}

/** A weighed line after its weight is entered: priced by weight and to be sent again. */
export function weighedLine(line: CartLine, weight: number): CartLine {
  return {
    ...line,
    weight,
    totalPrice: toMajor(toMinor(weight * numberOrZero(line.basePrice))),
    sentQuantity: 0,
    kitchenStatus: "pending",
  };
}

/** A weighed line goes to the kitchen again once weighed when the kitchen already had it. */
export const weighedLineWasSent = (line: CartLine): boolean =>
  line.kitchenStatus === "sent" || (line.kitchenStatus == null && !line.isNew);
