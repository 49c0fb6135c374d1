// The retail till in Chromium against our own data server with 50,000 products, 75,000 variants
// and 100,000 barcodes: how long the catalogue index takes to load, from the till's request for it
// until a scan finds a code in it (goal < 3 s; the app's start before that request is printed
// apart), and how long a scan takes from Enter to its cart row, with 100 lines already in the
// cart (goal p95 < 16 ms, one frame). Prints the figures; run with `npm run bench`.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { report } from "./benchFigures";
import { pageBenchSuite, seedInBatches as seed } from "./pageBench";

const ADMIN = { name: "shopkeeper", password: "shop-password-1" };
const PRODUCTS = 50_000;
const VARIANTS = 75_000;
const BARCODES = 100_000;
const CART_LINES = 100;
const MEASURED_SCANS = 60;

const id = (prefix: string, n: number) => prefix + String(n).padStart(14, "0");
const barcodeOf = (n: number) => String(4_000_000_000_000 + n);

const bench = pageBenchSuite(
  ADMIN,
  async (root) => {
    const settings = (await root.collection("settings").getFullList())[0];
    await root.collection("settings").update(settings.id, { erpEnabled: true });
    await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash"] });
    const started = Date.now();
    await seed(root, "erp_products", PRODUCTS, (n) => ({
      id: id("p", n),
      name: `Product ${n} ${["shoe", "sock", "hat", "coat"][n % 4]}`,
      sku: `SKU-${n}`,
    }));
    await seed(root, "erp_variants", VARIANTS, (n) => ({
      id: id("v", n),
      product_id: id("p", n % PRODUCTS),
      name: n < PRODUCTS ? "Default" : "Large",
      price: 1 + (n % 50),
    }));
    await seed(root, "erp_barcodes", BARCODES, (n) => ({
      barcode: barcodeOf(n),
      variant_id: id("v", n % VARIANTS),
    }));
    console.log(
      `[bench] seeded the retail catalogue in ${((Date.now() - started) / 1000).toFixed(0)} s`,
    );
  },
  600_000,
);

/**
 * Scans each code the way a scanner does (the text, then Enter) and times it from Enter to the
 * new cart row rendered and laid out, that is the work that must fit in one frame; the wait for the frame
 * itself is timed apart, since it also holds the time left until the next vertical sync.
 */
function scans(page: Page, codes: string[]): Promise<{ laidOut: number[]; framed: number[] }> {
  return page.evaluate(async (list) => {
    const input = document.querySelector<HTMLInputElement>('[data-testid="scan-field"]')!;
    // The cart draws only the rows in view; it tells how many lines it holds.
    const lines = () =>
      Number(
        document.querySelector('[data-testid="till-cart"]')?.getAttribute("aria-rowcount") ?? 1,
      ) - 1;
    const rowOf = (code: string) =>
      [...document.querySelectorAll('[data-testid="cart-line"]')].find((r) =>
        r.textContent?.includes(code),
      );
    const frame = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const laidOut: number[] = [];
    const framed: number[] = [];
    for (const code of list) {
      await frame();
      const before = lines();
      const start = window.performance.now();
      input.value = code;
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      // React renders a key's update in a microtask queued during the event.
      for (let i = 0; i < 100 && lines() === before; i++) await Promise.resolve();
      const row = rowOf(code);
      if (lines() !== before + 1 || !row) throw new Error(`no new cart row for ${code}`);
      row.getBoundingClientRect();
      laidOut.push(window.performance.now() - start);
      await frame();
      framed.push(window.performance.now() - start);
    }
    return { laidOut, framed };
  }, codes);
}

describe(`the retail till over ${PRODUCTS} products`, () => {
  it("opens with the index loaded, then scans into a cart of 100 lines", async () => {
    const { page, goto, shown } = await bench.signIn();
    // The index request: when it left and when its answer was in.
    const index = { sent: 0, answered: 0 };
    page.on("request", (request) => {
      if (request.url().includes("/api/erp/catalog/index")) index.sent ||= Date.now();
    });
    page.on("requestfinished", (request) => {
      if (request.url().includes("/api/erp/catalog/index")) index.answered = Date.now();
    });
    const opened = Date.now();
    await goto("/erp/pos");
    await shown('[data-testid="retail-till"]');
    // Until the index is in, a scan finds nothing; the first one that adds a line marks it.
    const ready = await page.evaluate(
      async (code) => {
        const input = document.querySelector<HTMLInputElement>('[data-testid="scan-field"]')!;
        const deadline = Date.now() + 120_000;
        while (!document.querySelector('[data-testid="cart-line"]')) {
          if (Date.now() > deadline)
            throw new Error(
              "no scan found a code: " +
                document.querySelector('[data-testid="scan-hint"]')?.textContent,
            );
          input.value = code;
          input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
          await new Promise((r) => setTimeout(r, 10));
        }
        return Date.now();
      },
      barcodeOf(BARCODES - 1),
    );
    // The index load is the till's own work: from its request to the first scan it answers. What
    // comes before (loading and starting the app's pages) is the app's start, printed apart.
    const load = ready - index.sent;
    console.log(
      `[bench] index load, from the till's request to its first scan over the index: ${load} ms ` +
        `(goal < 3000 ms: ${load < 3000 ? "met" : "NOT met"}); the answer was in after ` +
        `${index.answered - index.sent} ms, usable ${ready - index.answered} ms later`,
    );
    console.log(
      `[bench] app start, from navigation to the index request: ${index.sent - opened} ms ` +
        `(navigation to the first scan: ${ready - opened} ms)`,
    );

    await page.keyboard.press("Escape");
    await page.getByTestId("cart-empty").waitFor();
    // Codes spread over the catalogue, each a line of its own.
    const codes = Array.from({ length: CART_LINES + MEASURED_SCANS }, (_, i) =>
      barcodeOf((i * 7919) % BARCODES),
    );
    await scans(page, codes.slice(0, CART_LINES));
    const { laidOut, framed } = await scans(page, codes.slice(CART_LINES));
    report(`scan Enter to cart row laid out, ${CART_LINES}+ lines`, laidOut, 16);
    report(`scan Enter to the next frame, ${CART_LINES}+ lines`, framed, 33);
    expect(await page.getByTestId("till-cart").getAttribute("aria-rowcount")).toBe(
      String(CART_LINES + MEASURED_SCANS + 1),
    );
    await page.context().close();
  }, 300_000);
});
