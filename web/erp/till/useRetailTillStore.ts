// The retail till's cart: scans resolved in memory against the catalogue index, line edits,
// and the one checkout request that the data server prices again and records once per key.
import { useMemo } from "react";
import { create } from "zustand";
import { resolveDisplayImage } from "../../catalogue/picture";
import { computeOrderTotals } from "../../pos/orders/orderTotals";
import { pb } from "../../shell/pb";
import { isStockTracked } from "../erpRecords";
import { useCatalogStore } from "../useCatalogStore";

export interface CartLine {
  key: string;
  variantId: string;
  productId: string;
  barcodeId?: string;
  barcode?: string;
  productName: string;
  variantName: string;
  packQty: number;
  qty: number;
  unitPrice: number;
  catalogUnitPrice: number;
  image: string;
  tracksStock: boolean;
}

export interface Cart {
  lines: CartLine[];
  discount: { type: "amount"; value: number };
  resumeSaleId?: string;
}

export interface TillTax {
  rate: number;
  enabled: boolean;
}

export interface Tender {
  method: string;
  amount: number;
}

export interface CheckoutAnswer {
  saleId: string;
  saleNumber: number | string;
  total: number;
  amountPaid: number;
  change: number;
  /**
   * Set when the answer was lost and the sale was found by its key afterwards: "same" when the
   * cart was sent unchanged, "earlier" when it changed since and the sale holds the first cart.
   */
  recovered?: "same" | "earlier";
}

export type SubmitOutcome =
  | { kind: "added"; key: string }
  | { kind: "not_found"; term: string }
  | { kind: "choose"; productIds: string[] };

export const CHECKOUT_ROUTE = "/api/erp/checkout";
export const CHECKOUT_LANDED_ROUTE = "/api/erp/checkout/landed";

/**
 * The sale a checkout key completed, asked after a lost answer: null when none, "unknown" when
 * the question went unanswered too.
 */
async function landedSale(clientKey: string): Promise<CheckoutAnswer | null | "unknown"> {
  try {
    const found = (await pb.send(CHECKOUT_LANDED_ROUTE, {
      method: "POST",
      body: { clientKey },
      requestKey: null,
    })) as { landed?: boolean; sale?: CheckoutAnswer };
    return found.landed && found.sale ? found.sale : null;
  } catch {
    return "unknown";
  }
}
const NO_DISCOUNT = { type: "amount", value: 0 } as const;

export interface PriceChange {
  key: string;
  name: string;
  was: number;
  now: number;
}

const cents = (n: number) => Math.round(n * 100);

/**
 * The cart lines whose catalogue price moved, from a `totals_mismatch` answer that lists each
 * line's current price in the order the lines were sent.
 */
export function priceChangesOf(lines: readonly CartLine[], answer: unknown): PriceChange[] {
  const priced = (answer as { lines?: unknown })?.lines;
  if (!Array.isArray(priced) || priced.length !== lines.length) return [];
  return lines.flatMap((line, i) => {
    const now = (priced[i] as { catalogUnitPrice?: unknown })?.catalogUnitPrice;
    if (typeof now !== "number" || cents(now) === cents(line.catalogUnitPrice)) return [];
    const name = line.variantName ? `${line.productName} ${line.variantName}` : line.productName;
    return [{ key: line.key, name, was: line.catalogUnitPrice, now }];
  });
}

export interface TillState extends Cart {
  selectedKey: string | null;
  isCheckingOut: boolean;
  lastError: string | null;
  lastErrorDetail: string | null;
  /** The lines a refused checkout found priced otherwise by the catalogue now. */
  priceChanges: PriceChange[];
  /** Takes the catalogue's new prices on those lines; a price the cashier set stays. */
  takeNewPrices(): void;
  setSelected(key: string | null): void;
  moveSelection(step: number): void;
  submitTerm(text: string): SubmitOutcome;
  setQty(key: string, qty: number): void;
  removeLine(key: string): void;
  overridePrice(key: string, price?: number | null): void;
  setDiscount(discount: Cart["discount"]): void;
  restore(cart: Cart): void;
  clear(): void;
  totals(tax: TillTax, tip?: number): ReturnType<typeof computeOrderTotals>;
  completeSale(
    clientKey: string,
    registerId: string,
    tenders: Tender[],
    tax: TillTax,
    tip: number,
  ): Promise<CheckoutAnswer>;
}

export const isOverridden = (line: CartLine) => line.unitPrice !== line.catalogUnitPrice;

/** The refusal code of a failed checkout; "no_answer" when the data server never answered. */
export function checkoutErrorCode(error: unknown): string {
  const e = error as {
    status?: number;
    response?: { error?: unknown };
    data?: { error?: unknown };
    originalError?: { data?: { error?: unknown } };
  };
  for (const code of [e?.response?.error, e?.data?.error, e?.originalError?.data?.error])
    if (typeof code === "string" && code) return code;
  return e?.status === 0 ? "no_answer" : "unknown";
}

function errorBody(error: unknown): Record<string, unknown> {
  const e = error as { response?: unknown; data?: unknown };
  for (const body of [e?.response, e?.data])
    if (body && typeof body === "object") return body as Record<string, unknown>;
  return {};
}

function cartTotals(lines: CartLine[], discount: Cart["discount"], tax: TillTax, tip = 0) {
  return computeOrderTotals({
    lines: lines.map((l) => ({ unitPrice: l.unitPrice, quantity: l.qty })),
    manualDiscount: discount.value > 0 ? { type: "amount", value: discount.value } : null,
    tax: { rate: tax.rate, enabled: tax.enabled && tax.rate > 0 },
    tip,
  });
}

export const useRetailTillStore = create<TillState>()((set, get) => ({
  lines: [],
  discount: NO_DISCOUNT,
  resumeSaleId: undefined,
  selectedKey: null,
  isCheckingOut: false,
  lastError: null,
  lastErrorDetail: null,
  priceChanges: [],

  takeNewPrices() {
    const changes = new Map(get().priceChanges.map((c) => [c.key, c]));
    set({
      priceChanges: [],
      lines: get().lines.map((line) => {
        const change = changes.get(line.key);
        if (!change) return line;
        const unitPrice = isOverridden(line) ? line.unitPrice : change.now;
        return { ...line, unitPrice, catalogUnitPrice: change.now };
      }),
    });
  },

  setSelected: (key) => set({ selectedKey: key }),

  moveSelection(step) {
    const { lines, selectedKey } = get();
    if (lines.length === 0) return;
    const at = lines.findIndex((l) => l.key === selectedKey);
    const next =
      at < 0
        ? step > 0
          ? 0
          : lines.length - 1
        : Math.min(lines.length - 1, Math.max(0, at + step));
    set({ selectedKey: lines[next].key });
  },

  submitTerm(textIn) {
    const term = textIn.trim();
    if (!term) return { kind: "not_found", term };
    const result = useCatalogStore.getState().find(term, { sellableOnly: true, limit: 20 });
    const hit = result.exact;
    if (!hit) {
      if (result.matches.length === 0) return { kind: "not_found", term };
      return { kind: "choose", productIds: result.matches.map((m) => m.product.id) };
    }
    const key = hit.barcode ? `${hit.variant.id}::${hit.barcode.id}` : hit.variant.id;
    const lines = get().lines;
    const existing = lines.find((l) => l.key === key);
    if (existing) {
      set({
        lines: lines.map((l) => (l.key === key ? { ...l, qty: l.qty + 1 } : l)),
        selectedKey: key,
      });
      return { kind: "added", key };
    }
    const line: CartLine = {
      key,
      variantId: hit.variant.id,
      productId: hit.product.id,
      barcodeId: hit.barcode?.id,
      barcode: hit.barcode?.barcode,
      productName: hit.product.name,
      variantName: hit.variant.name,
      packQty: hit.packQty,
      qty: 1,
      unitPrice: hit.unitPrice,
      catalogUnitPrice: hit.unitPrice,
      image: resolveDisplayImage(hit.product, hit.variant),
      tracksStock: isStockTracked(hit.product.type),
    };
    set({ lines: [...lines, line], selectedKey: key });
    return { kind: "added", key };
  },

  setQty(key, qty) {
    if (!(qty > 0)) return get().removeLine(key);
    set({ lines: get().lines.map((l) => (l.key === key ? { ...l, qty } : l)) });
  },

  removeLine(key) {
    set({
      lines: get().lines.filter((l) => l.key !== key),
      selectedKey: get().selectedKey === key ? null : get().selectedKey,
    });
  },

  overridePrice(key, price) {
    set({
      lines: get().lines.map((l) =>
        l.key !== key
          ? l
          : {
              ...l,
              unitPrice:
                price === undefined || price === null ? l.catalogUnitPrice : Math.max(0, price),
            },
      ),
    });
  },

  setDiscount: (discount) => set({ discount }),

  restore: (cart) =>
    set({
      lines: cart.lines,
      discount: cart.discount,
      resumeSaleId: cart.resumeSaleId,
      selectedKey: null,
    }),

  clear: () =>
    set({
      lines: [],
      discount: NO_DISCOUNT,
      resumeSaleId: undefined,
      selectedKey: null,
      lastError: null,
      lastErrorDetail: null,
      priceChanges: [],
    }),

  totals(tax, tip = 0) {
    const { lines, discount } = get();
    return cartTotals(lines, discount, tax, tip);
  },

  async completeSale(clientKey, registerId, tenders, tax, tip) {
    if (get().isCheckingOut) throw new Error("checkout_in_progress");
    set({ isCheckingOut: true, lastError: null, lastErrorDetail: null, priceChanges: [] });
    const { lines, discount, resumeSaleId } = get();
    const taxEnabled = tax.enabled && tax.rate > 0;
    const body = {
      clientKey,
      registerId,
      ...(resumeSaleId ? { resumeSaleId } : {}),
      discountType: "amount",
      discountValue: discount.value,
      taxRate: tax.rate,
      taxEnabled,
      tip,
      expectedTotal: get().totals(tax, tip).grandTotal,
      lines: lines.map((l) => ({
        variantId: l.variantId,
        ...(l.barcodeId ? { barcodeId: l.barcodeId } : {}),
        qty: l.qty,
        ...(isOverridden(l) ? { unitPrice: l.unitPrice } : {}),
      })),
      tenders: tenders.map((t) => ({ method: t.method, amount: t.amount })),
    };
    try {
      const answer = (await pb.send(CHECKOUT_ROUTE, {
        method: "POST",
        body,
        requestKey: null,
      })) as CheckoutAnswer;
      set({ lines: [], discount: NO_DISCOUNT, resumeSaleId: undefined, selectedKey: null });
      return answer;
    } catch (error) {
      const code = checkoutErrorCode(error);
      // A lost answer, or a retry refused for its changed cart: the first attempt may have been
      // recorded, so ask by its key and show that sale rather than ring it up twice.
      if (code === "no_answer" || code === "client_key_reused") {
        const landed = await landedSale(clientKey);
        if (landed === "unknown") {
          set({ lastError: "no_answer", lastErrorDetail: null });
          throw error;
        }
        if (landed) {
          set({ lines: [], discount: NO_DISCOUNT, resumeSaleId: undefined, selectedKey: null });
          return { ...landed, recovered: code === "no_answer" ? "same" : "earlier" };
        }
      }
      let detail: string | null = null;
      let priceChanges: PriceChange[] = [];
      if (code === "totals_mismatch") {
        const b = errorBody(error);
        if (typeof b.serverTotal === "number") {
          const client = typeof b.clientTotal === "number" ? b.clientTotal : 0;
          detail = `server ${b.serverTotal} / client ${client}`;
        }
        priceChanges = priceChangesOf(lines, b);
      }
      set({ lastError: code, lastErrorDetail: detail, priceChanges });
      throw error;
    } finally {
      set({ isCheckingOut: false });
    }
  },
}));

/** The basket's totals before the tip; a component using it redraws only when they can change. */
export function useTillTotals(tax: TillTax) {
  const lines = useRetailTillStore((s) => s.lines);
  const discount = useRetailTillStore((s) => s.discount);
  return useMemo(() => cartTotals(lines, discount, tax), [lines, discount, tax]);
}
