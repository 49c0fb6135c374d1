// The kiosk's menu with 2,000 products in 40 categories against our own data server, in Chromium:
// how long a card tap takes to the open product dialog, Add to Cart to the cart badge's new count,
// and a category switch to the painted grid. Beside each, its floor: the same change made by plain
// DOM code and timed the same way (the dialog put in; the dialog taken out with the badge
// changed; the grid as the switch left it put in place of the grid as it was). Prints the figures
// and a [figure] line of each for scripts/bench.sh; run with `npm run bench`. BENCH_CPU_PROFILE
// takes a CPU profile of the taps with their adds and one of the switches.
//
// Each timed change, the figure's and the floor's alike, starts on a settled page: the last
// change's animations (the flight into the cart, the badge's pulse, the chips' colours and the
// highlight's slide) have ended, as they have before a guest's next touch. A few rounds of each
// go first, untimed: the page's first switch rasters a grid never shown and the first add opens
// the sound output, once a page, which would make one sample of each figure and none of its
// floor's.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { figure, report } from "./benchFigures";
import { installByHand } from "./byHand";
import { profiled } from "./cpuProfile";
import { pageBenchSuite, seedMenu } from "./pageBench";

const ADMIN = { name: "kioskadmin", password: "kiosk-password-1" };
const PRODUCTS = 2000;
const CATEGORIES = 40;
// With 100 rounds a p95 is the sixth-worst sample, not the second: one stray frame moves it less.
const ROUNDS = 100;
const WARM_UP_ROUNDS = 5;
const GOAL_MS = 16;
// Diagnostics, off by default: a Chromium trace of ten taps with their adds and ten switches,
// taken before the measured rounds, written to this file.
const TRACE_FILE = process.env.QUENZO_KIOSK_TRACE;
// How long a change's animations may run before a round goes on regardless.
const SETTLE_LIMIT_MS = 3000;
const TRACE_CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  // The script's stack at each style or layout pass it forced.
  "disabled-by-default-devtools.timeline.stack",
  "blink.user_timing",
];

// An administrator holds kiosk.manage.
const bench = pageBenchSuite(
  ADMIN,
  (root) => seedMenu(root, { categories: CATEGORIES, products: PRODUCTS }),
  300_000,
);

declare global {
  interface Window {
    /**
     * Resolves once the guest has pressed and no animation of a finite length runs on the page,
     * then a frame drawn.
     */
    settled?: () => Promise<void>;
  }
}

function installSettled(page: Page): Promise<void> {
  return page.evaluate((limit) => {
    const running = () =>
      document
        .getAnimations()
        .filter(
          (a) =>
            a.playState === "running" && Number.isFinite(a.effect?.getComputedTiming().endTime),
        );
    window.settled = async () => {
      // A guest's press before each touch: a script's click is no activity to the kiosk, which
      // would go back to its start screen after a minute of switches.
      window.dispatchEvent(new MouseEvent("mousedown"));
      // A frame drawn and the task after it first: what a change starts once its frame is drawn
      // (Add to Cart's flight) is then running, and waited for below.
      await window.byHand!.painted();
      // One animation's end may start the next (the flight's landing pulses the badge).
      const until = performance.now() + limit;
      for (let now = running(); now.length > 0 && performance.now() < until; now = running()) {
        const ended = Promise.all(now.map((a) => a.finished.catch(() => undefined)));
        await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, limit))]);
        await window.byHand!.frame();
      }
      await window.byHand!.painted();
    };
  }, SETTLE_LIMIT_MS);
}

/** Per round: card tap to the dialog, Add to Cart to the badge, and the floor of each. */
type Rounds = { open: number[]; openByHand: number[]; add: number[]; addByHand: number[] };

/**
 * Card tap to the dialog's first frame, then Add to Cart to the frame with the badge's new count.
 * The floors: what the tap added to the page, copied and put in by hand; and for the add, that
 * copy taken out again while a copy of the badge as it was is replaced by a copy as it became.
 */
function tapsAndAdds(page: Page, rounds: number): Promise<Rounds> {
  return page.evaluate(async (rounds) => {
    const { frame, time, opened, layOver } = window.byHand!;
    const settled = window.settled!;
    const badge = () => document.querySelector("[data-kiosk-cart-target]")!;
    const add = () => document.querySelector<HTMLElement>('[data-testid="kiosk-add"]');
    // The dialog stays on the body once opened, hidden while closed.
    const dialogShown = () => add()?.closest("[hidden]") === null;
    const times: Rounds = { open: [], openByHand: [], add: [], addByHand: [] };
    for (let n = 0; n < rounds; n++) {
      const cards = document.querySelectorAll<HTMLElement>('[data-testid^="kiosk-product-"]');
      const card = cards[n % cards.length];
      card.scrollIntoView({ block: "nearest" });
      await settled();
      await frame();
      const shown = new Set(document.body.children);
      let start = performance.now();
      card.click();
      let at = await frame();
      while (!dialogShown()) at = await frame();
      times.open.push(at - start);
      // What the tap showed counts as what it added: the dialog's frame, hidden before.
      for (const child of shown) if (child.contains(add())) shown.delete(child);
      const dialog = opened(shown);
      const copies = dialog.copies;
      await settled();
      times.openByHand.push(
        await time(
          () => document.body.append(...copies),
          () => copies.forEach((copy) => copy.remove()),
        ),
      );
      dialog.unhide();
      await settled();
      // Pressed in a frame's callback, where the floors make their writes.
      await frame();
      const before = badge().textContent;
      const badgeBefore = badge().cloneNode(true) as Element;
      start = performance.now();
      add()!.click();
      at = await frame();
      while (badge().textContent === before) at = await frame();
      times.add.push(at - start);
      const badgeAfter = badge().cloneNode(true) as Element;
      const takeAway = layOver(badge(), badgeBefore, badgeAfter);
      document.body.append(...copies);
      await settled();
      times.addByHand.push(
        await time(() => {
          for (const copy of copies) copy.remove();
          badgeBefore.replaceWith(badgeAfter);
        }, takeAway),
      );
    }
    return times;
  }, rounds);
}

/**
 * A category switch to the painted grid; beside it, its floor: the menu's body (the sidebar with
 * its chips and highlight, and the grid's box) as it was, turned by hand into the body as the
 * switch left it by the fewest DOM writes. The sidebar is in it since the switch must also show
 * which chip is chosen. The body as it was is drawn, and its animations settled, before the
 * writes are timed: put back and written again in one frame, the page never shows the change, and
 * the browser has no grid to paint anew.
 */
function switches(page: Page, rounds: number): Promise<{ switched: number[]; byHand: number[] }> {
  return page.evaluate(async (rounds) => {
    const { frame, painted, redrawn } = window.byHand!;
    const settled = window.settled!;
    const box = () => document.querySelector('[data-testid="kiosk-grid"]')!.parentElement!;
    const body = () => box().parentElement!;
    const chips = [...document.querySelectorAll<HTMLElement>('[data-testid^="kiosk-category-"]')];
    const switched: number[] = [];
    const byHand: number[] = [];
    for (let n = 0; n < rounds; n++) {
      const chip = chips[1 + (n % (chips.length - 1))];
      chip.scrollIntoView({ block: "nearest" });
      await settled();
      const from = box().cloneNode(true) as Element;
      const bodyFrom = body().cloneNode(true) as Element;
      // Pressed in a frame's callback, where the floor makes its writes: a change made in a task
      // after a frame waits for the next one, a wait the floor never pays.
      await frame();
      const start = performance.now();
      chip.click();
      // To the first frame that shows the new category's cards, should the grid wait for one.
      let at = await painted();
      for (let wait = 0; box().textContent === from.textContent && wait < 100; wait++)
        at = await painted();
      switched.push(at - start);
      await settled();
      byHand.push(await redrawn(bodyFrom, body(), painted, settled));
    }
    return { switched, byHand };
  }, rounds);
}

describe(`the kiosk menu with ${PRODUCTS} products in ${CATEGORIES} categories`, () => {
  it("a card tap to the dialog, Add to Cart to the badge, a category switch to the grid", async () => {
    const page = await bench.open("/kiosk", '[data-testid="kiosk-start"]');
    await page.getByTestId("kiosk-start").click();
    await page.getByTestId("kiosk-type-takeaway").click();
    // The catalogue of 2,000 products loads with the page.
    await page.locator('[data-testid^="kiosk-product-"]').first().waitFor({ timeout: 120_000 });
    await installByHand(page);
    await installSettled(page);
    const cdp = await page.context().newCDPSession(page);
    if (TRACE_FILE) {
      await bench.browser.startTracing(page, { path: TRACE_FILE, categories: TRACE_CATEGORIES });
      await tapsAndAdds(page, 10);
      await switches(page, 10);
      await bench.browser.stopTracing();
    }
    await tapsAndAdds(page, WARM_UP_ROUNDS);
    await switches(page, WARM_UP_ROUNDS);
    const { open, openByHand, add, addByHand } = await profiled(cdp, "kiosk taps and adds", () =>
      tapsAndAdds(page, ROUNDS),
    );
    const { switched, byHand } = await profiled(cdp, "kiosk category switch", () =>
      switches(page, ROUNDS),
    );
    const tap = report("kiosk card tap to dialog", open, GOAL_MS);
    expect(tap).toBeGreaterThan(0);
    const floor = report("the same dialog put in by hand", openByHand, GOAL_MS);
    figure("kiosk card tap to its dialog, p95", tap, floor, "ms", "<=", 1.5);
    const added = report("kiosk Add to Cart to badge", add, GOAL_MS);
    const addFloor = report(
      "the dialog taken out and the badge changed by hand",
      addByHand,
      GOAL_MS,
    );
    figure("kiosk Add to Cart to the badge's count, p95", added, addFloor, "ms", "<=", 1.5);
    const change = report("kiosk category switch to grid", switched, GOAL_MS);
    const redrawn = report("the same grid put in by hand", byHand, GOAL_MS);
    figure("kiosk category switch to its painted grid, p95", change, redrawn, "ms", "<=", 1.5);
  });
});
