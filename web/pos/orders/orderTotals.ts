import {
  DEFAULT_DECIMALS,
  type MoneyInput,
  numberOrZero,
  percentOfMinor,
  roundHalfUp,
  toMajor,
  toMinor,
} from "../core/minorUnits";

export interface LineModifier {
  price?: MoneyInput;
  quantity?: MoneyInput;
}

/** A ready amount (`total`) or a priced line; `total` wins when present. */
export interface TotalsLine {
  total?: MoneyInput;
  unitPrice?: MoneyInput;
  quantity?: MoneyInput;
  weight?: MoneyInput;
  modifiers?: LineModifier[] | null;
}

export interface TotalsInput {
  lines?: TotalsLine[] | null;
  /** `type` "percent" is a percentage; any other type is a fixed amount. */
  manualDiscount?: { type?: string; value?: MoneyInput } | null;
  promoDiscounts?: { promotionId?: string; amount?: MoneyInput }[] | null;
  loyaltyRedeemValue?: MoneyInput;
  /** The key `amount` makes the tax fixed, whatever `rate` and `enabled` say. */
  tax?: { amount?: MoneyInput; rate?: MoneyInput; enabled?: boolean } | null;
  tip?: MoneyInput;
  amountPaid?: MoneyInput;
  decimals?: number;
}

export interface OrderTotals {
  subtotal: number;
  manualDiscount: number;
  promoDiscount: number;
  loyaltyDiscount: number;
  discountTotal: number;
  taxableBase: number;
  tax: number;
  total: number;
  grandTotal: number;
  balance: number;
  lineDiscounts: number[];
}

function lineAmount(line: TotalsLine | null | undefined, d: number): number {
  if (!line || typeof line !== "object") return 0;
  if (line.total !== undefined && line.total !== null) {
    return toMinor(line.total, d);
  }
  const quantity = numberOrZero(line.quantity);
  if (quantity <= 0) return 0;
  const weight = numberOrZero(line.weight);
  const unit = toMinor(line.unitPrice, d);
  const base = roundHalfUp(weight > 0 ? unit * weight * quantity : unit * quantity);
  let modifiers = 0;
  for (const modifier of Array.isArray(line.modifiers) ? line.modifiers : []) {
    if (!modifier || typeof modifier !== "object") continue;
    const times =
      modifier.quantity !== undefined && modifier.quantity !== null
        ? numberOrZero(modifier.quantity)
        : quantity;
    // Rounded so a fractional line quantity never leaves a fraction of a cent.
    modifiers += roundHalfUp(toMinor(modifier.price, d) * times);
  }
  return base + modifiers;
}

/**
 * Spreads `discount` over the line amounts by largest remainder, so the
 * shares add up exactly to the discount.
 */
export function allocateByLargestRemainder(discount: number, amounts: number[]): number[] {
  const n = amounts.length;
  if (n === 0) return [];
  const weights = amounts.map((a) => (Number.isFinite(a) && a > 0 ? a : 0));
  const weightSum = weights.reduce((s, w) => s + w, 0);

  if (weightSum === 0) {
    const each = Math.trunc(discount / n);
    const shares = new Array<number>(n).fill(each);
    let rest = discount - each * n;
    for (let i = 0; rest !== 0; i = (i + 1) % n) {
      const step = rest > 0 ? 1 : -1;
      shares[i] += step;
      rest -= step;
    }
    return shares;
  }

  // Integer division keeps the remainders exact, so ties are real ties.
  const shares = weights.map((w) => Math.floor((discount * w) / weightSum));
  const remainders = weights.map((w, i) => discount * w - shares[i] * weightSum);
  let missing = discount - shares.reduce((s, x) => s + x, 0);
  const order = weights.map((_, i) => i).sort((a, b) => remainders[b] - remainders[a] || a - b);
  for (let k = 0; missing > 0 && k < order.length; k++, missing--) {
    shares[order[k]] += 1;
  }
  return shares;
}

/**
 * The one rule for every money figure of an order. Amounts in and out are in
 * major units; all arithmetic is in integer minor units. Never throws.
 */
export function computeOrderTotals(input: TotalsInput): OrderTotals {
  const source: TotalsInput = input && typeof input === "object" ? input : {};
  const d =
    Number.isInteger(source.decimals) &&
    (source.decimals as number) >= 0 &&
    (source.decimals as number) <= 6
      ? (source.decimals as number)
      : DEFAULT_DECIMALS;
  const lines = Array.isArray(source.lines) ? source.lines : [];

  const amounts = lines.map((line) => lineAmount(line, d));
  const subtotal = amounts.reduce((s, a) => s + a, 0);

  let manual = 0;
  const md = source.manualDiscount;
  if (md && typeof md === "object" && numberOrZero(md.value) > 0) {
    manual = md.type === "percent" ? percentOfMinor(subtotal, md.value) : toMinor(md.value, d);
  }

  const promo = (Array.isArray(source.promoDiscounts) ? source.promoDiscounts : []).reduce(
    (s, p) => s + (p ? toMinor(p.amount, d) : 0),
    0,
  );
  const loyalty = toMinor(source.loyaltyRedeemValue, d);

  // Floored at 0: a negative promotion or loyalty value must never raise the price.
  const discountTotal = Math.max(0, Math.min(manual + promo + loyalty, subtotal));
  const taxableBase = Math.max(0, subtotal - discountTotal);

  let tax = 0;
  const t = source.tax;
  if (t && typeof t === "object") {
    if ("amount" in t) tax = toMinor(t.amount, d);
    else if (t.enabled === true) tax = percentOfMinor(taxableBase, t.rate);
  }

  const total = Math.max(0, subtotal - discountTotal + tax);
  const grandTotal = total + toMinor(source.tip, d);
  const balance = Math.max(0, grandTotal - toMinor(source.amountPaid, d));

  return {
    subtotal: toMajor(subtotal, d),
    manualDiscount: toMajor(Math.max(0, Math.min(manual, subtotal)), d),
    promoDiscount: toMajor(promo, d),
    loyaltyDiscount: toMajor(loyalty, d),
    discountTotal: toMajor(discountTotal, d),
    taxableBase: toMajor(taxableBase, d),
    tax: toMajor(tax, d),
    total: toMajor(total, d),
    grandTotal: toMajor(grandTotal, d),
    balance: toMajor(balance, d),
    lineDiscounts: allocateByLargestRemainder(discountTotal, amounts).map((s) => toMajor(s, d)),
  };
}

/** Subtotal from the lines; the total before the tip, as the order record keeps it. */
export function withTotals<O extends { items: unknown[]; discount?: number; tax?: number }>(
  order: O,
): O & { subtotal: number; total: number } {
  const lines = order.items as { totalPrice?: unknown }[];
  const subtotal = lines.reduce((sum, l) => sum + toMinor(numberOrZero(l.totalPrice)), 0);
  const total = subtotal - toMinor(numberOrZero(order.discount)) + toMinor(numberOrZero(order.tax));
  return { ...order, subtotal: toMajor(subtotal), total: toMajor(total) };
}
