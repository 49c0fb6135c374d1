// The till with 2,000 products in 200 categories against our own data server, in Chromium: how
// long a tap on a plain product takes from its pointerdown to the first animation frame with the
// new cart row in the page, and how long a category switch takes to a painted grid. Beside each,
// its floor: the same change made by a few lines of plain DOM code (the row put into the same
// cart; the grid as the switch left it put in place of the grid as it was), timed the same way,
// so the ratio is our code's cost over the browser's own; and our script's part of the tap, up
// to React's commit (the cart's first change). Prints p50/p95/max and a [figure] line of each
// for scripts/bench.sh; run with `npm run bench:till`.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { DELETE_EMPTY_ROUTE } from "../../pos/orders/ordersApi";
import { figure, percentile, report } from "./benchFigures";
import { installByHand } from "./byHand";
import { profiled } from "./cpuProfile";
import { pageBenchSuite, seedMenu } from "./pageBench";

const CASHIER = { name: "cashier", password: "cashier-password-1" };
const CATEGORIES = 200;
const PRODUCTS = 2000;
const TAPS = 300;
// The cart is cleared between batches, as a cashier finishes orders; a batch is one order.
const TAPS_PER_ORDER = 30;
// Enough switches that a p95 is the eighth slowest, not the second or third: one round that a
// busy machine or a collection happened to land in moved the figure by a third.
const SWITCHES = 150;
// The first switches leave All's long grid and load the cards' pictures; they are timed with
// neither the figure nor its floor.
const WARM_UP_SWITCHES = 5;
// Diagnostics, off by default: a Chromium trace of the first order's taps written to this file.
const TRACE_FILE = process.env.QUENZO_TILL_TRACE;
// And one of the category switches with their floors, to QUENZO_TILL_SWITCH_TRACE.
const SWITCH_TRACE_FILE = process.env.QUENZO_TILL_SWITCH_TRACE;
// QUENZO_TILL_TRACE_CATEGORIES (comma-separated) replaces the default categories, e.g. to leave
// out invalidation tracking, whose stack traces slow the page, or to add the JavaScript sampler.
const TRACE_CATEGORIES = process.env.QUENZO_TILL_TRACE_CATEGORIES?.split(",") ?? [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "disabled-by-default-devtools.timeline.invalidationTracking",
  "blink.user_timing",
];

/** The slowest taps by order and place in it, to tell a tail tied to the order's shape from noise. */
function reportSlowest(times: readonly number[]): void {
  const slowest = times
    .map((ms, n) => ({ ms, n }))
    .sort((a, b) => b.ms - a.ms)
    .slice(0, 15)
    .map(({ ms, n }) => `${Math.floor(n / TAPS_PER_ORDER)}.${n % TAPS_PER_ORDER} ${ms.toFixed(1)}`);
  console.log(`[bench] slowest taps (order.tap ms): ${slowest.join(", ")}`);
  const median = (ms: number[]) =>
    percentile(
      [...ms].sort((a, b) => a - b),
      50,
    );
  const firsts = times.filter((_, n) => n % TAPS_PER_ORDER === 0);
  const rest = times.filter((_, n) => n % TAPS_PER_ORDER !== 0);
  console.log(
    `[bench] an order's first tap p50 ${median(firsts).toFixed(1)} ms, its later taps ${median(rest).toFixed(1)} ms`,
  );
}

const bench = pageBenchSuite(
  CASHIER,
  (root) => seedMenu(root, { categories: CATEGORIES, products: PRODUCTS, icon: "Pizza" }),
  300_000,
);

declare global {
  interface Window {
    /** The `index`-th card of the till's grid, its row scrolled into the grid's box first. */
    seekTillCard?(index: number): Promise<HTMLElement | null>;
  }
}

/**
 * The grid draws only the rows in view, so a card is reached by scrolling its row into the box:
 * jump by whole rows towards it, a frame at a time, until the row is drawn.
 */
function installSeek(page: Page): Promise<void> {
  return page.evaluate(() => {
    const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
    window.seekTillCard = async (index) => {
      const grid = document.querySelector<HTMLElement>('[data-testid="till-grid"]');
      if (!grid) return null;
      for (let step = 0; step < 100; step++) {
        const rows = [...grid.querySelectorAll<HTMLElement>("[data-index]")];
        if (rows.length === 0) return null;
        const columns = Math.max(...rows.map((row) => row.children.length));
        const target = Math.floor(index / columns);
        const row = rows.find((r) => Number(r.dataset.index) === target);
        const card = row?.children[index % columns] as HTMLElement | undefined;
        if (card) return card;
        const middle = Number(rows[Math.floor(rows.length / 2)].dataset.index);
        const before = grid.scrollTop;
        grid.scrollTop += (target - middle) * rows[0].getBoundingClientRect().height;
        await frame();
        // At the end of the grid with the row still missing: there are not that many cards.
        if (grid.scrollTop === before) return null;
      }
      return null;
    };
  });
}

/** Per tap: to the frame with the new row, to React's commit, and the row put in by hand. */
type TapTimes = { tap: number[]; script: number[]; byHand: number[]; texts: number[] };

/**
 * Taps `count` different products, each from its pointerdown to the first animation frame in
 * which the cart holds one more row, and to the cart's first change (React's commit). After each
 * tap, a copy of the newest row is put at the top of the same list by hand, with the panel's texts
 * the tap changed (its totals) set to their values before it, timed to its frame the same way, and
 * both taken back again. Answers the times in ms, measured by the page's clock.
 */
function taps(page: Page, first: number, count: number): Promise<TapTimes> {
  return page.evaluate(
    async ({ first, count }) => {
      const rows = () => document.querySelectorAll('[data-testid="cart-line"]').length;
      // The clock when a frame starts, after the one that showed the change was drawn; a frame's
      // own timestamp may come before the click that it shows.
      const frame = () =>
        new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      // A scroll is drawn in the frame after it, with the cards the grid adds for it, after that
      // frame's callbacks: a tap started in that callback would be timed with the scroll's drawing.
      // So wait until a whole frame passes with nothing changed in the grid.
      const settled = async (grid: Element) => {
        let changed = true;
        const seen = () => (changed = true);
        const watch = new MutationObserver(seen);
        watch.observe(grid, { subtree: true, childList: true, attributes: true });
        grid.addEventListener("scroll", seen);
        for (const since = performance.now(); changed;) {
          if (performance.now() - since > 10_000) throw new Error("the grid never settled");
          changed = false;
          await frame();
        }
        watch.disconnect();
        grid.removeEventListener("scroll", seen);
      };
      // The panel's texts outside its rows (the totals on the pay buttons), to find which of
      // them a tap changed.
      const texts = (panel: Element) => {
        const found: [Text, string][] = [];
        const walk = document.createTreeWalker(panel, NodeFilter.SHOW_TEXT);
        for (let node = walk.nextNode(); node; node = walk.nextNode())
          if (!node.parentElement?.closest('[data-testid="cart-line"]'))
            found.push([node as Text, node.nodeValue ?? ""]);
        return found;
      };
      // The floor: the newest row copied and put first in its list, and the texts the tap changed
      // beside it set once more, by plain DOM code: the same change on screen as the tap's.
      const byHand = async (changed: [Text, string][]) => {
        const model = document.querySelector('[data-testid="cart-line"]')!;
        const copy = model.cloneNode(true) as HTMLElement;
        copy.dataset.cartId = "by-hand";
        const now = changed.map(([node]) => node.nodeValue ?? "");
        let at = 0;
        const until = async () => (at = await window.byHand!.frame());
        const ms = await window.byHand!.time(
          () => {
            model.parentElement!.insertBefore(copy, model);
            changed.forEach(([node, was]) => (node.nodeValue = was));
          },
          () => {
            copy.remove();
            changed.forEach(([node], i) => (node.nodeValue = now[i]));
          },
          until,
        );
        performance.measure("row by hand", { start: at - ms, end: at });
        return ms;
      };
      const panel = document.querySelector('[data-testid="cart-panel"]')!;
      const times = {
        tap: [] as number[],
        script: [] as number[],
        byHand: [] as number[],
        texts: [] as number[],
      };
      for (let n = 0; n < count; n++) {
        const card = await window.seekTillCard!(first + n);
        if (!card) throw new Error(`no card ${first + n} in the till's grid`);
        card.scrollIntoView({ block: "nearest" });
        await settled(document.querySelector('[data-testid="till-grid"]')!);
        const before = rows();
        const textsBefore = texts(panel);
        let committed = 0;
        const commit = new MutationObserver(() => {
          committed ||= performance.now();
        });
        commit.observe(panel, { subtree: true, childList: true, characterData: true });
        const start = window.performance.now();
        card.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
        card.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
        card.click();
        let at = await frame();
        while (rows() === before) {
          if (performance.now() - start > 10_000)
            throw new Error(
              `tap ${first + n} added no cart row in 10 s: card ${card.isConnected ? "in the page" : "detached"} (${card.textContent}), rows ${rows()}, dialog ${document.querySelector('[role="dialog"]')?.textContent?.slice(0, 80) ?? "none"}`,
            );
          at = await frame();
        }
        commit.disconnect();
        performance.measure("tap", { start, end: at });
        times.tap.push(at - start);
        times.script.push((committed || at) - start);
        const changed = textsBefore.filter(
          ([node, was]) => node.isConnected && node.nodeValue !== was,
        );
        times.texts.push(changed.length);
        times.byHand.push(await byHand(changed));
      }
      return times;
    },
    { first, count },
  );
}

/**
 * Switches through `count` categories, each from the chip's press in a frame's callback to the
 * next painted frame.
 * Beside each, its floor: the menu (the category bar and the grid) as it was, turned by hand into
 * the menu as the switch left it by the fewest DOM writes, timed the same way. The bar is in it
 * since the switch must also show which chip is pressed. Each of the two starts once the menu
 * has gone a whole frame unchanged, so neither is timed with what the other left to do; for the
 * floor that is the menu as it was, drawn again before its writes, as the switch found it drawn:
 * put back and written in one frame, nothing new would reach the screen.
 */
function switches(page: Page, count: number): Promise<{ switched: number[]; byHand: number[] }> {
  return page.evaluate(async (count) => {
    const { frame, painted, redrawn } = window.byHand!;
    const grid = () => document.querySelector('[data-testid="till-grid"]')!;
    const menu = () => grid().parentElement!;
    const chips = [...document.querySelectorAll<HTMLElement>('[data-testid="till-category"]')];
    // Until a whole frame passes with nothing changed in the menu: a chip scrolled into view, a
    // picture come in, a redraw's own tail.
    const settled = async () => {
      let changed = true;
      const watch = new MutationObserver(() => (changed = true));
      watch.observe(menu(), {
        subtree: true,
        childList: true,
        attributes: true,
        characterData: true,
      });
      for (const since = performance.now(); changed;) {
        if (performance.now() - since > 10_000) throw new Error("the menu never settled");
        changed = false;
        await painted();
      }
      watch.disconnect();
    };
    const switched: number[] = [];
    const byHand: number[] = [];
    for (let n = 0; n < count; n++) {
      const chip = chips[1 + (n % (chips.length - 1))];
      chip.scrollIntoView({ inline: "nearest" });
      await settled();
      const from = grid().cloneNode(true) as Element;
      const menuFrom = menu().cloneNode(true) as Element;
      // Pressed in a frame's callback, where the floor makes its writes: a change made in a task
      // after a frame waits for the next one (a text set there took 22 ms to its painted frame
      // against 7 ms from a callback, on the same page and load).
      await frame();
      const start = performance.now();
      chip.click();
      // To the first frame that shows the new category's cards, should the grid wait for one.
      let at = await painted();
      for (let wait = 0; grid().textContent === from.textContent && wait < 100; wait++)
        at = await painted();
      performance.measure("switch", { start, end: at });
      switched.push(at - start);
      await settled();
      let drawn = 0;
      const ms = await redrawn(menuFrom, menu(), async () => (drawn = await painted()), settled);
      performance.measure("grid by hand", { start: drawn - ms, end: drawn });
      byHand.push(ms);
    }
    return { switched, byHand };
  }, count);
}

/**
 * Clears the cart, as a cashier ends an order, and waits until the till has deleted the emptied
 * order on the server: the cart shows empty before that answer, and a line tapped meanwhile
 * would go with the order (the next order's first tap, lost, would leave the bench waiting).
 */
async function clearCart(page: Page): Promise<void> {
  const deleted = page.waitForResponse((answer) => answer.url().endsWith(DELETE_EMPTY_ROUTE));
  await page.getByTestId("cart-clear").click();
  await page.getByRole("button", { name: "Confirm", exact: true }).click();
  await page.getByText("Cart is empty").waitFor();
  await (await deleted).finished();
  // The till's own handling of the answer, a task or two behind it.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
}

describe(`the till with ${PRODUCTS} products in ${CATEGORIES} categories`, () => {
  it("a tap to the new cart row, and a category switch to the painted grid", async () => {
    const page = await bench.open("/pos", '[data-testid="till-product"] >> nth=0');
    await installSeek(page);
    await installByHand(page);
    // The whole menu is in: its last card can be reached. Then back to the top.
    await page.waitForFunction(
      async (n) => (await window.seekTillCard!(n - 1)) !== null,
      PRODUCTS,
      {
        timeout: 60_000,
      },
    );
    await page.evaluate(() => {
      document.querySelector('[data-testid="till-grid"]')!.scrollTop = 0;
    });
    const cdp = await page.context().newCDPSession(page);
    const tapTimes: number[] = [];
    const scriptTimes: number[] = [];
    const handTimes: number[] = [];
    const textCounts: number[] = [];
    // The profile takes every order, its seeking and clearing with it.
    await profiled(cdp, "till taps", async () => {
      for (let first = 0; first < TAPS; first += TAPS_PER_ORDER) {
        const traced = TRACE_FILE !== undefined && first === 0;
        if (traced)
          await bench.browser.startTracing(page, {
            path: TRACE_FILE,
            categories: TRACE_CATEGORIES,
          });
        const order = await taps(page, first, TAPS_PER_ORDER);
        tapTimes.push(...order.tap);
        scriptTimes.push(...order.script);
        handTimes.push(...order.byHand);
        textCounts.push(...order.texts);
        if (traced) await bench.browser.stopTracing();
        await clearCart(page);
      }
    });
    const tap = report("tap on a plain product to its cart row", tapTimes, 16);
    const script = report("the tap's script, to React's commit", scriptTimes, 6);
    const floor = report("the same row put in by hand", handTimes, 16);
    reportSlowest(tapTimes);
    const sortedCounts = [...textCounts].sort((a, b) => a - b);
    console.log(
      `[bench] texts a tap changed beside its row: median ${percentile(sortedCounts, 50)}, most ${sortedCounts.at(-1)}`,
    );
    figure("till tap to its cart row, p95", tap, floor, "ms", "<=", 1.25);
    figure("till tap, our script to React's commit, p95", script, undefined, "ms", "<=", 6);
    if (SWITCH_TRACE_FILE !== undefined)
      await bench.browser.startTracing(page, {
        path: SWITCH_TRACE_FILE,
        categories: TRACE_CATEGORIES,
      });
    const rounds = await profiled(cdp, "till category switches", () =>
      switches(page, WARM_UP_SWITCHES + SWITCHES),
    );
    const switched = rounds.switched.slice(WARM_UP_SWITCHES);
    const byHand = rounds.byHand.slice(WARM_UP_SWITCHES);
    if (SWITCH_TRACE_FILE !== undefined) await bench.browser.stopTracing();
    const change = report("category switch to the painted grid", switched, 50);
    const redrawn = report("the same grid put in by hand", byHand, 50);
    figure("till category switch to its painted grid, p95", change, redrawn, "ms", "<=", 1.5);
    expect(Number.isFinite(tap) && Number.isFinite(change)).toBe(true);
    await page.context().close();
  }, 600_000);
});
