import { create } from "zustand";

export interface CurrencyFormat {
  symbol: string;
  position: string;
  space: boolean;
}

/** The one money formatter: a point, no thousands separators, the symbol before or after. */
export function formatAmount(amount: unknown, decimals: number, format: CurrencyFormat): string {
  const value = typeof amount === "number" && Number.isFinite(amount) ? amount : 0;
  const text = value.toFixed(decimals);
  const gap = format.space ? " " : "";
  return format.position === "after"
    ? `${text}${gap}${format.symbol}`
    : `${format.symbol}${gap}${text}`;
}

export function currencyFormatOf(state: {
  currencySymbol?: unknown;
  currencyPosition?: unknown;
  currencySpace?: unknown;
}): CurrencyFormat {
  return {
    symbol:
      typeof state.currencySymbol === "string" && state.currencySymbol ? state.currencySymbol : "$",
    position:
      typeof state.currencyPosition === "string" && state.currencyPosition
        ? state.currencyPosition
        : "before",
    space: state.currencySpace === true,
  };
}

/**
 * The restaurant's currency as the settings store last held it. The settings store writes it
 * (`publishCurrencyFormat`), so the formatters on the ground floor need not read the store above.
 */
export const useCurrencyFormatStore = create<CurrencyFormat>(() => currencyFormatOf({}));

/** Takes the currency from a settings state; the stored format changes only when it differs. */
export function publishCurrencyFormat(state: Parameters<typeof currencyFormatOf>[0]): void {
  const next = currencyFormatOf(state);
  const now = useCurrencyFormatStore.getState();
  if (next.symbol !== now.symbol || next.position !== now.position || next.space !== now.space)
    useCurrencyFormatStore.setState(next);
}

export function useCurrency() {
  const symbol = useCurrencyFormatStore((s) => s.symbol);
  const position = useCurrencyFormatStore((s) => s.position);
  const space = useCurrencyFormatStore((s) => s.space);
  const format = { symbol, position, space };
  const fmt = (amount: unknown, decimals = 2) => formatAmount(amount, decimals, format);
  return { fmt, formatCurrency: fmt, ...format };
}
