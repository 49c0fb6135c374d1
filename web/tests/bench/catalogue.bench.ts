// The menu with 2,000 products against our own data server: how long a search keystroke takes
// to a repainted list on the products page (grid and list views, in Chromium), and how long the
// reorder route takes to write 2,000 positions. Prints p50/p95; run with `npm run bench`.
import { performance } from "node:perf_hooks";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { memberClient } from "../e2e/session";
import { report } from "./benchFigures";
import { pageBenchSuite, seedMenu } from "./pageBench";

const ADMIN = { name: "chef", password: "chef-password-1" };
const PRODUCTS = 2000;
const SEARCH_ROUNDS = 6;
const TYPED = "chicken";
const REORDER_RUNS = 20;
const REORDER_WARM_UP = 3;

const DISHES = ["Chicken tagine", "Lamb couscous", "Chickpea soup", "Grilled fish", "Mint tea"];

let ids: string[] = [];

const bench = pageBenchSuite(
  ADMIN,
  async (root) => {
    const menu = await seedMenu(root, {
      categories: 1,
      products: PRODUCTS,
      product: (n, category) => ({
        name: `${DISHES[n % DISHES.length]} ${n + 1}`,
        price: 5 + (n % 20),
        category,
        availability: "active",
        sort_order: n,
      }),
    });
    ids = menu.products;
  },
  300_000,
);

/**
 * Types `TYPED` into the search box and deletes it again, key by key, each time from the input
 * event to the first frame painted after it (a timer queued in the next animation frame runs
 * once that frame is drawn). Answers the times in ms.
 */
function searchKeystrokes(page: Page): Promise<number[]> {
  // The body runs in the page: its clock is the page's (window.performance), not the import's.
  return page.evaluate(
    async ({ typed, rounds }) => {
      const input = document.querySelector<HTMLInputElement>('[data-testid="products-search"]')!;
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      const painted = () =>
        new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const times: number[] = [];
      const key = async (value: string) => {
        await painted();
        const start = window.performance.now();
        setValue.call(input, value);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await painted();
        times.push(window.performance.now() - start);
      };
      for (let round = 0; round < rounds; round++) {
        for (let n = 1; n <= typed.length; n++) await key(typed.slice(0, n));
        for (let n = typed.length - 1; n >= 0; n--) await key(typed.slice(0, n));
      }
      return times;
    },
    { typed: TYPED, rounds: SEARCH_ROUNDS },
  );
}

describe(`the menu with ${PRODUCTS} products`, () => {
  it("search keystroke to repainted list, grid and list views", async () => {
    const page = await bench.open("/products", '[data-testid="products-page"]');
    await page
      .getByTestId("products-count")
      .filter({ hasText: `${PRODUCTS} ` })
      .waitFor({ timeout: 60_000 });
    const grid = report(
      `products search, grid view, "${TYPED}" typed and deleted`,
      await searchKeystrokes(page),
      50,
    );
    await page.getByRole("button", { name: "List", exact: true }).click();
    const list = report(
      `products search, list view, "${TYPED}" typed and deleted`,
      await searchKeystrokes(page),
      50,
    );
    expect(Number.isFinite(grid) && Number.isFinite(list)).toBe(true);
    await page.context().close();
  }, 300_000);

  it("the reorder route writing every position", async () => {
    const staff = await memberClient(bench.server.url, ADMIN);
    const times: number[] = [];
    for (let run = 0; run < REORDER_WARM_UP + REORDER_RUNS; run++) {
      // A new order every run, so that every position changes.
      const order = run % 2 === 0 ? [...ids].reverse() : ids;
      const start = performance.now();
      await staff.send("/api/catalogue/reorder", {
        method: "POST",
        body: { collection: "products", ids: order },
      });
      if (run >= REORDER_WARM_UP) times.push(performance.now() - start);
    }
    report(`reorder route, ${PRODUCTS} products`, times, 200);
    const first = await bench.root
      .collection("products")
      .getFirstListItem(`id = "${ids[0]}"`, { fields: "sort_order" });
    const lastRun = REORDER_WARM_UP + REORDER_RUNS - 1;
    expect(first.sort_order).toBe(lastRun % 2 === 0 ? PRODUCTS - 1 : 0);
  }, 300_000);
});
