import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch } from "../shell/access/testing/fakeFetch";
import { recipeLinksApi, RECIPES_ROUTE, type RecipeLinkInput } from "./inventoryApi";

afterEach(() => vi.unstubAllGlobals());

const line = (ingredientId: string, qty: number, ownerId = "p1"): RecipeLinkInput => ({
  ownerType: "product",
  ownerId,
  ingredientId,
  qty,
});

describe("replacing a recipe", () => {
  it.each([
    [
      "a product's whole recipe",
      () =>
        recipeLinksApi.replaceForProduct("p1", [
          line("salt", 0.01),
          line("oil", 0),
          line("x", 1, ""),
        ]),
      { productId: "p1", links: [line("salt", 0.01)] },
    ],
    [
      "one owner's lines",
      () => recipeLinksApi.replaceForOwner("supplement", "s1", [line("oil", 0.05), line("", 1)]),
      { ownerType: "supplement", ownerId: "s1", links: [line("oil", 0.05)] },
    ],
  ])(
    "sends %s to the recipe route, only lines with an ingredient and a quantity",
    async (_n, call, body) => {
      const server = installFakeFetch();
      await call();
      expect(server.sent.map((r) => [r.method, r.path, r.body])).toEqual([
        ["POST", RECIPES_ROUTE, body],
      ]);
    },
  );
});
