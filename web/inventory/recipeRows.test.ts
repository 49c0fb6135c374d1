import { describe, expect, it } from "vitest";
import { linesToKeep } from "./recipeRows";

describe("recipe rows", () => {
  it("keeps rows with an ingredient and a positive quantity", () => {
    const row = (ingredientId: string, qty: string) => ({
      key: qty,
      ownerType: "product" as const,
      ownerId: "p",
      ingredientId,
      qty,
    });
    expect(
      linesToKeep([row("i", "0.25"), row("i", "0"), row("i", "-1"), row("", "2"), row("i", "x")]),
    ).toEqual([{ ownerType: "product", ownerId: "p", ingredientId: "i", qty: 0.25 }]);
  });
});
