// The till with 2,000 products in 200 categories against our own data server, in Chromium: how
// long a tap on a plain product takes from its pointerdown to the first animation frame with the
// new cart row in the page, and how long a category switch takes to a painted grid. Prints
// p50/p95/max; run with `npm run bench:till`.
import type { Browser, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "../e2e/dataServer";
import { launchBrowser } from "../e2e/harness";
import { createAdministrator, signInOnDashboard } from "../e2e/session";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const CASHIER = { name: "cashier", password: "cashier-password-1" };
const CATEGORIES = 200;
const PRODUCTS = 2000;
const CREATE_CHUNK = 50;
const TAPS = 300;
// The cart is cleared between batches, as a cashier finishes orders; a batch is one order.
const TAPS_PER_ORDER = 30;
const SWITCHES = 50;

function percentile(sorted: readonly number[], p: number): number {
  const rank = Math.ceil((p / 100) * sorted.length) - 1;
  return sorted[Math.min(sorted.length - 1, Math.max(0, rank))];
}

function report(label: string, times: number[], goalMs: number): number {
  const sorted = [...times].sort((a, b) => a - b);
  const p95 = percentile(sorted, 95);
  console.log(
    `[bench] ${label}, ${sorted.length} runs: p50 ${percentile(sorted, 50).toFixed(1)} ms, ` +
      `p95 ${p95.toFixed(1)} ms, max ${sorted.at(-1)!.toFixed(1)} ms ` +
      `(goal p95 < ${goalMs} ms: ${p95 < goalMs ? "met" : "NOT met"})`,
  );
  return p95;
}

let server: DataServer;
let root: PocketBase;
let browser: Browser;

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  root = await server.superuserClient();
  await createAdministrator(root, CASHIER);
  const categories: string[] = [];
  for (let start = 0; start < CATEGORIES; start += CREATE_CHUNK) {
    const created = await Promise.all(
      Array.from({ length: CREATE_CHUNK }, (_, i) =>
        root.collection("categories").create({
          name: `Category ${start + i + 1}`,
          icon: "Pizza",
          is_active: true,
          sort_order: start + i,
        }),
      ),
    );
    categories.push(...created.map((c) => c.id));
  }
  for (let start = 0; start < PRODUCTS; start += CREATE_CHUNK) {
    await Promise.all(
      Array.from({ length: CREATE_CHUNK }, (_, i) =>
        root.collection("products").create({
          name: `Dish ${start + i + 1}`,
          price: 5 + ((start + i) % 20),
          category: categories[(start + i) % CATEGORIES],
          is_active: true,
          sort_order: start + i,
        }),
      ),
    );
  }
  browser = await launchBrowser({ unpacedFrames: true });
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

/**
 * Taps `count` different products, each from its pointerdown to the first animation frame in
 * which the cart holds one more row. Answers the times in ms, measured by the page's clock.
 */
function taps(page: Page, first: number, count: number): Promise<number[]> {
  return page.evaluate(
    async ({ first, count }) => {
      const rows = () => document.querySelectorAll('[data-testid="cart-line"]').length;
      // The clock when a frame starts, after the one that showed the change was drawn; a frame's
      // own timestamp may come before the click that it shows.
      const frame = () =>
        new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      const times: number[] = [];
      for (let n = 0; n < count; n++) {
        const card = document.querySelectorAll<HTMLElement>('[data-testid="till-product"]')[
          first + n
        ];
        card.scrollIntoView({ block: "nearest" });
        await frame();
        const before = rows();
        const start = window.performance.now();
        card.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
        card.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
        card.click();
        let at = await frame();
        while (rows() === before) at = await frame();
        times.push(at - start);
      }
      return times;
    },
    { first, count },
  );
}

/** Switches through `count` categories, each from the chip's press to the next painted frame. */
function switches(page: Page, count: number): Promise<number[]> {
  return page.evaluate(async (count) => {
    const chips = [...document.querySelectorAll<HTMLElement>('[data-testid="till-category"]')];
    const painted = () =>
      new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const times: number[] = [];
    for (let n = 0; n < count; n++) {
      const chip = chips[1 + (n % (chips.length - 1))];
      chip.scrollIntoView({ inline: "nearest" });
      await painted();
      const start = window.performance.now();
      chip.click();
      await painted();
      times.push(window.performance.now() - start);
    }
    return times;
  }, count);
}

describe(`the till with ${PRODUCTS} products in ${CATEGORIES} categories`, () => {
  it("a tap to the new cart row, and a category switch to the painted grid", async () => {
    const { page, goto, shown } = await signInOnDashboard(browser, server.url, CASHIER, {
      width: 1600,
      height: 900,
    });
    await goto("/pos");
    await shown('[data-testid="till-product"] >> nth=0');
    await page.waitForFunction(
      (n) => document.querySelectorAll('[data-testid="till-product"]').length >= n,
      PRODUCTS,
      { timeout: 60_000 },
    );
    const tapTimes: number[] = [];
    for (let first = 0; first < TAPS; first += TAPS_PER_ORDER) {
      tapTimes.push(...(await taps(page, first, TAPS_PER_ORDER)));
      await page.getByTestId("cart-clear").click();
      await page.getByRole("button", { name: "Confirm", exact: true }).click();
      await page.getByText("Cart is empty").waitFor();
    }
    const tap = report("tap on a plain product to its cart row", tapTimes, 16);
    const switchTimes = await switches(page, SWITCHES);
    const change = report("category switch to the painted grid", switchTimes, 50);
    expect(Number.isFinite(tap) && Number.isFinite(change)).toBe(true);
    await page.context().close();
  }, 600_000);
});
