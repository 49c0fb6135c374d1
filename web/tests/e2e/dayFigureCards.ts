// The day's figures as a card of the sales report, Calculate Net or the owner analytics shows
// them, read by their keys.
import type { Locator } from "playwright-core";

/** Each of `keys`' figures on the card `scope`, as a number without its sign, once it shows. */
export async function dayFigureValues(
  scope: Locator,
  keys: readonly string[],
): Promise<Record<string, number>> {
  await scope.getByTestId("figure-total_sales").getByText(/\d/).waitFor();
  const out: Record<string, number> = {};
  for (const key of keys) {
    const text = (await scope.getByTestId(`figure-${key}`).textContent()) ?? "";
    out[key] = Number(text.replace(/[^\d.]/g, ""));
  }
  return out;
}
