// A product's recipe rows while its editor is open, and the lines a save keeps.
import { parseNumberText } from "../ui";
import type { RecipeLinkInput } from "./inventoryApi";
import type { RecipeLink, RecipeOwner } from "./inventoryRecords";

export interface RecipeRow {
  key: string;
  ownerType: RecipeOwner;
  ownerId: string;
  ingredientId: string;
  qty: string;
}

let counter = 0;
export const newRowKey = () => `r-${Date.now()}-${counter++}`;

export const rowsOfLinks = (links: readonly RecipeLink[]): RecipeRow[] =>
  links.map((l, i) => ({
    key: `r-load-${i}`,
    ownerType: l.ownerType,
    ownerId: l.ownerId,
    ingredientId: l.ingredientId,
    qty: String(l.qty),
  }));

/** Rows with an ingredient and a quantity above 0; the rest are dropped without a word. */
export function linesToKeep(rows: readonly RecipeRow[]): RecipeLinkInput[] {
  return rows
    .map((r) => ({ ...r, n: parseNumberText(r.qty) ?? 0 }))
    .filter((r) => r.ingredientId && r.n > 0)
    .map((r) => ({
      ownerType: r.ownerType,
      ownerId: r.ownerId,
      ingredientId: r.ingredientId,
      qty: r.n,
    }));
}
