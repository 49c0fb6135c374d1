import { useSettingsStore } from "../settings/useSettingsStore";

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

export function useCurrency() {
  const symbol = useSettingsStore((s) => s.currencySymbol);
  const position = useSettingsStore((s) => s.currencyPosition);
  const space = useSettingsStore((s) => s.currencySpace);
  const format = currencyFormatOf({
    currencySymbol: symbol,
    currencyPosition: position,
    currencySpace: space,
  });
  const fmt = (amount: unknown, decimals = 2) => formatAmount(amount, decimals, format);
  return { fmt, formatCurrency: fmt, ...format };
}
