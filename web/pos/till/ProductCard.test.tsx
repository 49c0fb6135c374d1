// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PLACEHOLDER_IMAGE } from "../../catalogue/picture";
import { ProductCard, ProductRow } from "./ProductCard";
import type { Product } from "../../catalogue/catalogueForms";

const product = {
  id: "p1",
  name: "Mint tea",
  image: "http://127.0.0.1:9/missing.png",
  allergens: [],
} as unknown as Product;

afterEach(() => cleanup());

describe("a product tile", () => {
  it.each([
    ["grid card", ProductCard],
    ["list row", ProductRow],
  ])(
    "as a %s: a picture that fails shows the placeholder once, the price left to right, a tap adds",
    (_, Tile) => {
      const onAdd = vi.fn();
      const { container } = render(
        <Tile product={product} price="3,50 د.م." details="" allergensHint="" onAdd={onAdd} />,
      );
      const picture = container.querySelector("img")!;
      expect(picture.getAttribute("src")).toBe(product.image);
      fireEvent.error(picture);
      expect(picture.src.endsWith(PLACEHOLDER_IMAGE)).toBe(true);
      // The placeholder failing too leaves it be, rather than setting it again and again.
      const placeholder = picture.src;
      fireEvent.error(picture);
      expect(picture.src).toBe(placeholder);
      expect(screen.getByText("3,50 د.م.").getAttribute("dir")).toBe("ltr");
      fireEvent.click(screen.getByText("Mint tea"));
      expect(onAdd).toHaveBeenCalledWith(product);
    },
  );
});
