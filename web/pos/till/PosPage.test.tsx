// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { memo } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { useToastStore } from "../../shell/providers/toast";
import { withLayoutSizes } from "../../ui/testing/layoutSizes";
import type { CartHeaderProps } from "../cart/CartHeader";
import type { CartLineRowProps } from "../cart/CartLineRow";
import type { MessageModalProps } from "../cart/MessageModal";
import type { ProductTileProps } from "./ProductCard";
import { useWaiterStore } from "../../waiters/useWaiterStore";
import { usePosStore } from "../state/usePosStore";
import { answerMediaQueries } from "../../ui/testing/mediaQueries";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePromotionsStore } from "../state/usePromotionsStore";
import type { Product } from "../../catalogue/catalogueForms";

// Each drawing of a card, counted through the memoised card itself, of a cart row, of the cart
// panel, counted through its header's stand-in, which draws whenever the panel does, and of a
// category chip, counted through its questions whether it is the chosen one. The header itself is
// counted through its customer button, and the line dialogs through their kitchen message.
const drawn = vi.hoisted(() => ({
  cards: 0,
  rows: 0,
  panels: 0,
  chips: 0,
  headers: 0,
  lineDialogs: 0,
}));
vi.mock("./ProductCard", async (actual) => {
  const real = await actual<typeof import("./ProductCard")>();
  return {
    ...real,
    ProductCard: memo(function Counted(props: ProductTileProps) {
      drawn.cards += 1;
      return <real.ProductCard {...props} />;
    }),
  };
});

vi.mock("./categoryChoice", async (actual) => {
  const real = await actual<typeof import("./categoryChoice")>();
  return {
    ...real,
    isChosenNow: (...args: Parameters<typeof real.isChosenNow>) => {
      drawn.chips += 1;
      return real.isChosenNow(...args);
    },
    useIsChosen: (...args: Parameters<typeof real.useIsChosen>) => {
      drawn.chips += 1;
      return real.useIsChosen(...args);
    },
  };
});

vi.mock("../cart/CartLineRow", async (actual) => {
  const real = await actual<typeof import("../cart/CartLineRow")>();
  return {
    ...real,
    CartLineRow: memo(function Counted(props: CartLineRowProps) {
      drawn.rows += 1;
      return <real.CartLineRow {...props} />;
    }),
  };
});

vi.mock("../cart/CartHeader", async (actual) => {
  const real = await actual<typeof import("../cart/CartHeader")>();
  return {
    ...real,
    CartHeader(props: CartHeaderProps) {
      drawn.panels += 1;
      return <real.CartHeader {...props} />;
    },
  };
});

vi.mock("../cart/CartCustomer", async (actual) => {
  const real = await actual<typeof import("../cart/CartCustomer")>();
  return {
    ...real,
    CustomerButton() {
      drawn.headers += 1;
      return <real.CustomerButton />;
    },
  };
});

vi.mock("../cart/MessageModal", async (actual) => {
  const real = await actual<typeof import("../cart/MessageModal")>();
  return {
    ...real,
    MessageModal(props: MessageModalProps) {
      drawn.lineDialogs += 1;
      return <real.MessageModal {...props} />;
    },
  };
});

const { default: PosPage } = await import("./PosPage");

const product = (id: string, fields: Partial<Product> = {}) =>
  ({
    id,
    name: id,
    categoryId: "c1",
    category: "c1",
    price: 2,
    image: "",
    availability: "active",
    variants: [],
    addons: [],
    supplementIds: [],
    ingredients: [],
    allergens: [],
    cookingTime: 0,
    isWeight: false,
    sortOrder: 0,
    ...fields,
  }) as unknown as Product;

const initial = usePosStore.getState();
// The grid's box is 600 px tall and each drawn row 200 px; jsdom's window is 1024 px wide.
withLayoutSizes({ clientHeight: 600, clientWidth: 800, offsetHeight: 200 });

beforeEach(() => {
  answerMediaQueries();
  usePosStore.setState({
    ...initial,
    orderItems: [],
    syncTables: async () => {},
    subscribeToKioskOrders: async () => () => {},
    subscribeToPendingOrders: async () => () => {},
    subscribeToTableUpdates: async () => () => {},
    _schedulePersist: () => {},
  });
  useCustomerStore.setState({ syncCustomers: async () => {} });
  useWaiterStore.setState({ fetchWaiters: async () => {} });
  useCashRegisterStore.setState({ registers: [{ id: "r1" } as never] });
  useSettingsStore.setState({ posViewMode: "grid" });
  useCatalogueStore.setState({
    categories: [{ id: "c1", name: "Drinks", status: "active", icon: "Coffee", sortOrder: 0 }],
    products: [
      product("Cola"),
      product("Tea"),
      product("Pizza", { variants: [{ id: "v", name: "L", price: 9 }] }),
    ],
  });
  useToastStore.setState({ toasts: [] });
  drawn.cards = 0;
  drawn.rows = 0;
  drawn.panels = 0;
  drawn.chips = 0;
  drawn.headers = 0;
  drawn.lineDialogs = 0;
});
afterEach(() => cleanup());

const mount = () =>
  render(
    <MemoryRouter>
      <PosPage />
    </MemoryRouter>,
  );

describe("till page", () => {
  it("adds a tapped product without drawing any card again", async () => {
    useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
    mount();
    await act(async () => {});
    const cards = screen.getAllByTestId("till-product");
    expect(cards).toHaveLength(3);
    const before = drawn.cards;
    expect(before).toBeGreaterThanOrEqual(3);
    fireEvent.click(cards[0]);
    fireEvent.click(cards[2]);
    expect(usePosStore.getState().orderItems.map((l) => l.name)).toEqual(["Cola", "Tea"]);
    expect(drawn.cards).toBe(before);
    // A product with options asks first.
    fireEvent.click(cards[1]);
    expect(screen.getByTestId("product-modal")).toBeTruthy();
  });

  it.each([false, true])(
    "redraws the cart's lines on a later tap or a save's echo, not the rest of the panel (promotions %s)",
    async (promotionsEnabled) => {
      // With promotions on, each line is evaluated again and applies none here.
      useSettingsStore.setState({ promotionsEnabled });
      usePromotionsStore.setState({ promotions: [] });
      useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
      mount();
      await act(async () => {});
      const cards = screen.getAllByTestId("till-product");
      fireEvent.click(cards[0]);
      const before = drawn.panels;
      const rowsBefore = drawn.rows;
      // The order is not saved yet, so each of these lines sets its date again.
      fireEvent.click(cards[2]);
      fireEvent.click(cards[0]);
      expect(screen.getAllByTestId("cart-line")).toHaveLength(3);
      expect(drawn.panels).toBe(before);
      // Each new line draws its own row; the rows below it stay as they were drawn.
      expect(drawn.rows - rowsBefore).toBe(2);
      const echo = () => [{ id: "o1", updatedBy: "Sam:t1" } as never];
      act(() => usePosStore.setState({ liveOrderId: "o1", pendingOrders: echo() }));
      expect(screen.getByText("Last updated by: Sam")).toBeTruthy();
      const saved = drawn.panels;
      act(() => usePosStore.setState({ pendingOrders: echo() }));
      expect(drawn.panels).toBe(saved);
    },
  );

  it("draws an order's first line without drawing the cart's header or its line dialogs again", async () => {
    useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
    mount();
    await act(async () => {});
    const panels = drawn.panels;
    const headers = drawn.headers;
    const dialogs = drawn.lineDialogs;
    expect(headers).toBeGreaterThan(0);
    expect(dialogs).toBeGreaterThan(0);
    fireEvent.click(screen.getAllByTestId("till-product")[0]);
    expect(screen.getAllByTestId("cart-line")).toHaveLength(1);
    // The panel changes around its first line (the order's time, its blocks for a full cart).
    expect(drawn.panels).toBeGreaterThan(panels);
    expect(drawn.headers).toBe(headers);
    expect(drawn.lineDialogs).toBe(dialogs);
    // The line's message still opens on that line.
    fireEvent.click(screen.getByTestId("cart-line-message"));
    expect(drawn.lineDialogs).toBeGreaterThan(dialogs);
    expect(screen.getByTestId("message-save")).toBeTruthy();
  });

  it("switches category drawing no chip again, and falls back to All when the chosen one is taken off", async () => {
    useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
    const categories = ["Drinks", "Mains", "Sweets"].map((name, n) => ({
      id: `c${n + 1}`,
      name,
      status: "active" as const,
      icon: "Coffee",
      sortOrder: n,
    }));
    useCatalogueStore.setState({
      categories,
      products: [
        product("Cola"),
        product("Stew", { categoryId: "c2", category: "c2" }),
        product("Flan", { categoryId: "c3", category: "c3" }),
      ],
    });
    mount();
    await act(async () => {});
    const chip = (name: string) => screen.getByRole("button", { name });
    const pressed = () =>
      screen
        .getAllByTestId("till-category")
        .filter((c) => c.getAttribute("aria-pressed") === "true")
        .map((c) => c.textContent);
    const names = () => screen.getAllByTestId("till-product").map((c) => c.textContent);
    expect(pressed()).toEqual(["All"]);
    const looks = () =>
      screen
        .getAllByTestId("till-category")
        .map((c) => [c.textContent, c.className.includes("bg-primary")]);
    const before = drawn.chips;
    fireEvent.click(chip("Mains"));
    expect(pressed()).toEqual(["Mains"]);
    expect(names()).toEqual([expect.stringContaining("Stew")]);
    // The chip left and the chip chosen turned their own look; React drew no chip.
    expect(drawn.chips - before).toBe(0);
    fireEvent.click(chip("Sweets"));
    expect(pressed()).toEqual(["Sweets"]);
    expect(looks()).toEqual([
      ["All", false],
      ["Drinks", false],
      ["Mains", false],
      ["Sweets", true],
    ]);
    expect(drawn.chips - before).toBe(0);
    act(() =>
      useCatalogueStore.setState({
        categories: categories.map((c) => (c.id === "c3" ? { ...c, status: "inactive" } : c)),
      }),
    );
    expect(pressed()).toEqual(["All"]);
    expect(looks()[0]).toEqual(["All", true]);
    expect(names()).toHaveLength(3);
    expect(screen.queryByRole("button", { name: "Sweets" })).toBeNull();
  });

  it("refuses the tap without the right to add", async () => {
    useUserStore.setState({ currentUser: testMember({ role: "cashier", permissions: [] }) });
    mount();
    await act(async () => {});
    fireEvent.click(screen.getAllByTestId("till-product")[0]);
    expect(usePosStore.getState().orderItems).toEqual([]);
    expect(useToastStore.getState().toasts[0]).toMatchObject({ title: "Access Denied" });
  });

  it("draws only the grid rows in view of a large menu, and they still take taps", async () => {
    useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
    const menu = Array.from({ length: 2000 }, (_, i) =>
      product(`Dish ${String(i).padStart(4, "0")}`, { sortOrder: i }),
    );
    useCatalogueStore.setState({ products: menu });
    mount();
    await act(async () => {});
    const cards = screen.getAllByTestId("till-product");
    // Four columns at this width; three rows fill the box, with a row drawn beyond it.
    expect(cards.length).toBeGreaterThan(0);
    expect(cards.length).toBeLessThanOrEqual(4 * 5);
    expect(cards[0].textContent).toContain("Dish 0000");
    fireEvent.click(cards[5]);
    expect(usePosStore.getState().orderItems.map((l) => l.name)).toEqual(["Dish 0005"]);
  });
});
