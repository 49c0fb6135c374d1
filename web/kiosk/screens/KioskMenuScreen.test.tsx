// @vitest-environment jsdom
// A category switch redraws the grid and the two chips it concerns, not the screen around them.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { productToStore, type Category } from "../../catalogue/catalogueForms";
import type { ProductRecord } from "../../catalogue/productsApi";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { WINDOW_STEP } from "../kioskLayout";
import { KioskMenuScreen } from "./KioskMenuScreen";

// Each drawing of a chip, counted through its question whether it is the chosen one, and of the
// screen's header, counted through its back button.
const drawn = vi.hoisted(() => ({ chips: 0, header: 0 }));

vi.mock("../../pos/till/categoryChoice", async (actual) => {
  const real = await actual<typeof import("../../pos/till/categoryChoice")>();
  return {
    ...real,
    useIsChosen: (...args: Parameters<typeof real.useIsChosen>) => {
      drawn.chips += 1;
      return real.useIsChosen(...args);
    },
  };
});

vi.mock("../kioskParts", async (actual) => {
  const real = await actual<typeof import("../kioskParts")>();
  return {
    ...real,
    KioskBackButton: (props: Parameters<typeof real.KioskBackButton>[0]) => {
      drawn.header += 1;
      return real.KioskBackButton(props);
    },
  };
});

const category = (id: string, name: string): Category =>
  ({ id, name, status: "active", icon: "Coffee", sortOrder: 0 }) as Category;
const dish = (n: number, categoryId: string) =>
  productToStore({
    id: `p${n}`,
    name: `Dish ${n}`,
    price: 5,
    category: categoryId,
    isActive: true,
  } as ProductRecord);

const chip = (name: string) => screen.getByRole("button", { name });
const pressed = () =>
  screen
    .getAllByTestId(/^kiosk-category-/)
    .filter((c) => c.getAttribute("aria-pressed") === "true")
    .map((c) => c.textContent);
const cards = () => screen.getAllByTestId(/^kiosk-product-/).map((c) => c.dataset.testid);

// The scroll watchers the screen has made, each answering as the browser would report.
let watchers: ((entries: { isIntersecting: boolean }[]) => void)[] = [];

beforeEach(() => {
  watchers = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      report: (entries: { isIntersecting: boolean }[]) => void;
      constructor(report: (entries: { isIntersecting: boolean }[]) => void) {
        this.report = report;
        watchers.push(report);
      }
      observe() {}
      disconnect() {
        watchers = watchers.filter((w) => w !== this.report);
      }
    },
  );
  drawn.chips = 0;
  drawn.header = 0;
  // More mains than one window holds, so a switch must start the window over.
  const products = [
    ...Array.from({ length: WINDOW_STEP + 2 }, (_, n) => dish(n, "mains")),
    dish(100, "drinks"),
  ];
  useCatalogueStore.setState({
    categories: [category("drinks", "Drinks"), category("mains", "Mains")],
    products,
  });
  render(<KioskMenuScreen />);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("the kiosk menu's category switch", () => {
  it("redraws only the chip it leaves and the chip it picks, and shows that category's cards", () => {
    expect(pressed()).toEqual(["All"]);
    expect(cards()).toHaveLength(WINDOW_STEP);
    const chipsBefore = drawn.chips;
    const headerBefore = drawn.header;

    fireEvent.click(chip("Drinks"));
    expect(pressed()).toEqual(["Drinks"]);
    expect(cards()).toEqual(["kiosk-product-p100"]);
    expect(drawn.chips - chipsBefore).toBe(2);

    fireEvent.click(chip("Mains"));
    expect(pressed()).toEqual(["Mains"]);
    expect(cards()).toHaveLength(WINDOW_STEP);
    expect(cards()[0]).toBe("kiosk-product-p0");
    expect(drawn.chips - chipsBefore).toBe(4);
    expect(drawn.header).toBe(headerBefore);
  });

  it("starts each switch from the first window of its category", () => {
    const grid = screen.getByTestId("kiosk-grid");
    fireEvent.click(chip("Mains"));
    expect(grid.children).toHaveLength(WINDOW_STEP);
    // The guest scrolls to the end of the window: the next one is drawn.
    act(() => watchers.forEach((report) => report([{ isIntersecting: true }])));
    expect(grid.children).toHaveLength(WINDOW_STEP + 2);
    fireEvent.click(chip("Drinks"));
    expect(grid.children).toHaveLength(1);
    fireEvent.click(chip("Mains"));
    expect(grid.children).toHaveLength(WINDOW_STEP);
  });
});
