// The held-orders dialog with 1,000 pending orders spread over its six tabs, against our own
// data server, in Chromium: how long the dialog takes from the badge's click to the first frame
// with its rows, beside its floor (what the click added to the page, copied and put in by plain
// DOM code, timed the same way), and a tab change to the first frame with the new tab's rows
// (goal p95 < 50 ms). Prints the figures and a [figure] line for scripts/bench.sh; run with
// `npm run bench`.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { figure, report } from "./benchFigures";
import { installByHand } from "./byHand";
import { profiled } from "./cpuProfile";
import { createInChunks, pageBenchSuite, seedMenu } from "./pageBench";

const CASHIER = { name: "cashier", password: "cashier-password-1" };
const ORDERS = 1000;
const OPENS = 40;
const SWITCHES = 60;
const GOAL_MS = 50;
// Diagnostics, off by default: a Chromium trace of ten openings written to this file.
const TRACE_FILE = process.env.QUENZO_HELD_TRACE;
const TRACE_CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  // The script's stack at each style or layout pass it forced.
  "disabled-by-default-devtools.timeline.stack",
  "blink.user_timing",
];
const TABS = ["dine-in", "takeaway", "delivery", "kiosk", "online", "empty"] as const;

// What makes an order land in each tab: its type, its source, or no lines at all.
const KINDS: Record<(typeof TABS)[number], Record<string, string>> = {
  "dine-in": { order_type: "dine-in", source: "POS" },
  takeaway: { order_type: "takeaway", source: "POS" },
  delivery: { order_type: "delivery", source: "POS" },
  kiosk: { order_type: "takeaway", source: "KIOSK" },
  online: { order_type: "takeaway", source: "ONLINE" },
  empty: { order_type: "dine-in", source: "POS" },
};

/** A held order of `n`'s tab with one to four lines, a third of them sent to the kitchen. */
function heldOrder(n: number) {
  const tab = TABS[n % TABS.length];
  const lines = Array.from({ length: 1 + (n % 4) }, (_, l) => ({
    cartId: `${n}-${l}`,
    id: "x",
    name: `Dish ${l + 1}`,
    quantity: 1 + (l % 2),
    basePrice: 4.5,
    totalPrice: 4.5 * (1 + (l % 2)),
  }));
  const items = tab === "empty" ? [] : lines;
  const total = items.reduce((sum, l) => sum + l.totalPrice, 0);
  return {
    ...KINDS[tab],
    items,
    status: n % 3 === 0 ? "sent_to_kitchen" : "pending",
    payment_status: "unpaid",
    subtotal: total,
    total,
    customer_name: `Guest ${n + 1}`,
  };
}

const bench = pageBenchSuite(
  CASHIER,
  async (root) => {
    await seedMenu(root, {
      categories: 1,
      products: 1,
      icon: "Coffee",
      product: (_, category) => ({ name: "Water", price: 2, category, is_active: true }),
    });
    await createInChunks(ORDERS, (n) => root.collection("orders").create(heldOrder(n)));
    console.log(`[bench] ${ORDERS} held orders seeded`);
  },
  300_000,
);

/**
 * The badge's click to the first frame with the dialog's rows, in ms, and beside it its floor:
 * what the click added to the page, copied and put in by hand. Closed again by its corner.
 */
async function opens(page: Page, count: number): Promise<{ opened: number[]; byHand: number[] }> {
  const times = { opened: [] as number[], byHand: [] as number[] };
  for (let n = 0; n < count; n++) {
    const round = await page.evaluate(async () => {
      const { frame, time, opened } = window.byHand!;
      const rows = () =>
        document.querySelector('[data-testid="held-orders"] [data-testid="held-order-row"]');
      const shown = new Set(document.body.children);
      const limit = performance.now() + 10_000;
      const start = performance.now();
      document.querySelector<HTMLElement>('[data-testid="cart-held-orders"]')!.click();
      let at = await frame();
      while (!rows()) {
        if (at > limit) throw new Error("timed out waiting for the dialog's rows");
        at = await frame();
      }
      const dialog = opened(shown);
      const byHand = await time(
        () => document.body.append(...dialog.copies),
        () => dialog.copies.forEach((copy) => copy.remove()),
      );
      dialog.unhide();
      return { opened: at - start, byHand };
    });
    times.opened.push(round.opened);
    times.byHand.push(round.byHand);
    // Escape would first close the tooltip of the tab that took the focus.
    await page
      .getByTestId("held-orders")
      .getByRole("button", { name: "Close", exact: true })
      .click();
    await page.getByTestId("held-orders").waitFor({ state: "detached" });
  }
  return times;
}

/** A tab's click to the first frame in which the footer names it and its rows are drawn. */
function switches(page: Page, count: number): Promise<number[]> {
  return page.evaluate(
    async ({ count, tabs }) => {
      // The clock when a frame starts, after the one that showed the change was drawn; a frame's
      // own timestamp may come before the click that it shows.
      const frame = () =>
        new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      const until = async (ready: () => unknown, what: string) => {
        const limit = performance.now() + 10_000;
        let at = await frame();
        while (!ready()) {
          if (at > limit) throw new Error(`timed out waiting for ${what}`);
          at = await frame();
        }
        return at;
      };
      const dialog = document.querySelector('[data-testid="held-orders"]')!;
      const footer = () => dialog.querySelector('[data-testid="held-footer"]')?.textContent ?? "";
      const rows = () => dialog.querySelector('[data-testid="held-order-row"]');
      const times: number[] = [];
      for (let n = 0; n < count; n++) {
        const tab = dialog.querySelector<HTMLElement>(
          `[data-testid="held-tab-${tabs[(n + 1) % tabs.length]}"]`,
        )!;
        const label = tab.getAttribute("aria-label") ?? "";
        await frame();
        const start = performance.now();
        tab.click();
        const at = await until(
          () => footer().includes(` · ${label} · `) && rows(),
          `the ${label} tab's rows`,
        );
        times.push(at - start);
      }
      return times;
    },
    { count, tabs: [...TABS] },
  );
}

describe(`the held-orders dialog with ${ORDERS} pending orders`, () => {
  it("opens to its rows and changes tab to the new rows", async () => {
    const page = await bench.open("/pos", '[data-testid="till-product"] >> nth=0');
    await page
      .getByTestId("cart-held-orders")
      .filter({ hasText: String(ORDERS) })
      .waitFor({ timeout: 60_000 });
    console.log("[bench] till open with every held order counted");
    await installByHand(page);
    const cdp = await page.context().newCDPSession(page);
    if (TRACE_FILE) {
      // Past the first openings, so the trace shows the steady open and not the first one's.
      await opens(page, 5);
      await bench.browser.startTracing(page, { path: TRACE_FILE, categories: TRACE_CATEGORIES });
      await opens(page, 10);
      await bench.browser.stopTracing();
    }
    const { opened, byHand } = await profiled(cdp, "held orders open", () => opens(page, OPENS));
    await page.getByTestId("cart-held-orders").click();
    await page.getByTestId("held-order-row").first().waitFor();
    const switched = await switches(page, SWITCHES);
    const open = report("held orders: badge click to the dialog's rows", opened, GOAL_MS);
    expect(open).toBeGreaterThan(0);
    const floor = report("the same dialog put in by hand", byHand, GOAL_MS);
    figure("held orders, badge click to the dialog's rows, p95", open, floor, "ms", "<=", 1.5);
    expect(report("held orders: tab change to its rows", switched, GOAL_MS)).toBeGreaterThan(0);
    await page.context().close();
  });
});
