// @vitest-environment jsdom
// The product dialog stays mounted once opened: each opening fills the same tree, and starts
// from its own line as a dialog built afresh did.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { productToStore, type Product } from "../../catalogue/catalogueForms";
import type { ProductRecord } from "../../catalogue/productsApi";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePosStore } from "../../pos/state/usePosStore";
import { useKioskSessionStore } from "../kioskSession";
import { KioskProductModal } from "./KioskProductModal";

const dish = (id: string, name: string, image = ""): Product =>
  productToStore({ id, name, price: 5, category: "c1", isActive: true, image } as ProductRecord);
const soup = dish("p1", "Soup", "/soup.png");
const salad = dish("p2", "Salad", "/salad.png");

const session = () => useKioskSessionStore.getState();
const frame = { className: "kiosk-container", dir: "ltr" as const, style: {} };
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const quantity = () => screen.getByTestId("kiosk-modal-quantity").textContent;
const open = (product: Product) => act(() => session().openProductModal(product));
const close = () => act(() => session().closeProductModal());

beforeEach(() => {
  usePosStore.setState({ orderItems: [] });
  session().closeProductModal();
  render(<KioskProductModal frame={frame} />);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  useCatalogueStore.setState({ products: [] });
  act(() => session().setStep("START"));
});

describe("the kiosk's product dialog", () => {
  it("keeps its tree while closed, hidden, and fills it again at the next opening", () => {
    expect(dialog()).toBeNull();
    open(soup);
    const first = dialog()!;
    expect(first.closest("[hidden]")).toBeNull();
    expect(first.getAttribute("aria-label")).toBe("Soup");
    fireEvent.click(screen.getByRole("button", { name: "+" }));
    expect(quantity()).toBe("2");

    close();
    expect(dialog()).toBe(first);
    expect(first.closest("[hidden]")).not.toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();

    open(salad);
    expect(dialog()).toBe(first);
    expect(first.closest("[hidden]")).toBeNull();
    expect([first.getAttribute("aria-label"), first.querySelector("h2")!.textContent]).toEqual([
      "Salad",
      "Salad",
    ]);
    expect(quantity()).toBe("1");
    // The same product again is a new opening too: it does not keep the line left before.
    fireEvent.click(screen.getByRole("button", { name: "+" }));
    close();
    open(salad);
    expect(quantity()).toBe("1");
  });

  it("shows each product's own picture element, never the last one's while the next loads", () => {
    open(soup);
    const soupPicture = dialog()!.querySelector("img")!;
    expect(soupPicture.getAttribute("src")).toBe("/soup.png");
    close();
    open(soup);
    expect(dialog()!.querySelector("img")).toBe(soupPicture);
    close();
    open(salad);
    const saladPicture = dialog()!.querySelector("img")!;
    expect(saladPicture).not.toBe(soupPicture);
    expect(saladPicture.getAttribute("src")).toBe("/salad.png");
  });

  it("is built hidden while the menu stands idle, so the first tap fills it as every tap does", () => {
    const idle: (() => void)[] = [];
    vi.stubGlobal("requestIdleCallback", (run: () => void) => idle.push(run));
    vi.stubGlobal("cancelIdleCallback", () => {});
    act(() => useCatalogueStore.setState({ products: [soup, salad] }));
    expect(idle).toHaveLength(0);
    act(() => session().setStep("MENU"));
    expect(dialog()).toBeNull();
    act(() => idle.forEach((run) => run()));
    const built = dialog()!;
    expect(built.closest("[hidden]")).not.toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();
    open(salad);
    expect(dialog()).toBe(built);
    expect(built.closest("[hidden]")).toBeNull();
    expect(built.getAttribute("aria-label")).toBe("Salad");
    expect(quantity()).toBe("1");
  });

  it("opens a cart line with its quantity and note, and a fresh opening after it without", () => {
    usePosStore.getState().addToCart(soup, [], null, 3, "no salt");
    const line = usePosStore.getState().orderItems[0];
    act(() => session().openEditModal(soup, line.cartId));
    expect(quantity()).toBe("3");
    expect(document.querySelector(".kiosk-note-box")!.textContent).toBe("no salt");
    expect(screen.getByTestId("kiosk-add").textContent).toMatch(/^Update Item/);
    close();
    open(soup);
    expect(quantity()).toBe("1");
    expect(document.querySelector(".kiosk-note-box")!.textContent).not.toContain("no salt");
    expect(screen.getByTestId("kiosk-add").textContent).toMatch(/^Add to Cart/);
  });
});
