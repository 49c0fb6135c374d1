/** An amount as the currency settings write it: "?" stands for a blank symbol. */
export function currencyPreview(amount: string, symbol: string, position: string, space: boolean) {
  const shown = symbol.trim() || "?";
  const gap = space ? " " : "";
  return position === "after" ? `${amount}${gap}${shown}` : `${shown}${gap}${amount}`;
}
