// Whether the till's memory stays flat over a day of sales, against our own data server in
// Chromium: the page's JavaScript heap after a forced garbage collection once 300 sales have gone
// through in a row, against the same heap after the first 10. A sale is what a cashier does: three
// dishes tapped, the payment dialog, cash typed on its keypad, Finalize, then Next order. Prints the
// heap along the way and a [figure] line for scripts/bench.sh; not part of the test suite.
import type { CDPSession, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { figure } from "./benchFigures";
import { pageBenchSuite, seedMenu } from "./pageBench";

const CASHIER = { name: "cashier", password: "cashier-password-1" };
const SALES = 300;
const FIRST = 10;
const LINES = 3;
// Prices of 5 to 24 a dish: three of them always come under the 100 typed.
const TENDERED = ["1", "0", "0"];

const bench = pageBenchSuite(
  CASHIER,
  async (root) => {
    await seedMenu(root, { categories: 10, products: 100 });
    await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true });
  },
  300_000,
);

/** The heap in use, in MB, after two forced collections (the second takes what the first freed). */
async function heapAfterCollection(cdp: CDPSession): Promise<number> {
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / (1024 * 1024);
}

/** One sale, from the first tap to the till empty again. */
async function sell(page: Page, sale: number): Promise<void> {
  const cards = page.getByTestId("till-product");
  for (let line = 0; line < LINES; line++) await cards.nth((sale * LINES + line) % 12).click();
  await page.getByTestId("cart-pay").click();
  const dialog = page.getByRole("dialog");
  for (const key of TENDERED) await dialog.getByRole("button", { name: key, exact: true }).click();
  await dialog.getByRole("button", { name: /^Finalize/ }).click();
  const success = page.getByTestId("payment-success");
  await success.getByRole("button", { name: "Next order" }).click();
  await success.waitFor({ state: "detached" });
  await page.getByText("Cart is empty").waitFor();
}

describe("the till's memory over a day of sales", () => {
  it(`the heap after ${SALES} sales against after ${FIRST}`, async () => {
    const page = await bench.open("/pos", '[data-testid="till-product"] >> nth=0');
    const cdp = await page.context().newCDPSession(page);
    const heaps = new Map<number, number>();
    for (let sale = 0; sale < SALES; sale++) {
      await sell(page, sale);
      const done = sale + 1;
      if (done === FIRST || done % 50 === 0) {
        heaps.set(done, await heapAfterCollection(cdp));
        console.log(`[bench] heap after ${done} sales: ${heaps.get(done)!.toFixed(2)} MB`);
      }
    }
    const first = heaps.get(FIRST)!;
    const last = heaps.get(SALES)!;
    figure(
      `till heap after ${SALES} sales in a row against after ${FIRST}, after garbage collection`,
      last,
      first,
      "MB",
      "<=",
      1.2,
    );
    const orders = await bench.root.collection("orders").getList(1, 1);
    expect(orders.totalItems).toBe(SALES);
    await page.context().close();
  }, 1_800_000);
});
