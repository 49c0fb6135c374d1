// The inventory overview over 30,000 stock movements in its period, against our own data server:
// how long from opening the overview tab to its consumption and waste figures drawn, in Chromium
// (the data server sums the period), and a full page load for reference. Prints p50 and the
// slowest run; run with `npm run bench`.
import { performance } from "node:perf_hooks";
import { describe, expect, it } from "vitest";
import { memberClient } from "../e2e/session";
import { createInChunks, pageBenchSuite } from "./pageBench";

const ADMIN = { name: "stockist", password: "stock-password-1" };
const INGREDIENTS = 50;
const MOVEMENTS = 30_000;
const CREATE_CHUNK = 200;
const RUNS = 5;
const GOAL_MS = 1500;

const bench = pageBenchSuite(
  ADMIN,
  async (root) => {
    const [settings] = await root.collection("settings").getFullList();
    await root.collection("settings").update(settings.id, { inventoryEnabled: true });
    const ingredients = await createInChunks(INGREDIENTS, (i) =>
      root.collection("ingredients").create({ name: `Ingredient ${i + 1}`, unit: "kg" }),
    );
    await createInChunks(
      MOVEMENTS,
      (n) =>
        root.collection("stock_movements").create(
          {
            ingredient_id: ingredients[n % INGREDIENTS].id,
            type: n % 3 ? "consume" : "waste",
            direction: "out",
            qty: 1,
            unit_cost: 2,
            value: 2,
            ref_type: "order",
          },
          { requestKey: null },
        ),
      CREATE_CHUNK,
    );
  },
  900_000,
);

describe(`the inventory overview over ${MOVEMENTS} movements`, () => {
  it("opening the overview to its figures drawn", async () => {
    const { page, goto, shown } = await bench.signIn();
    await goto("/inventory");
    await shown('[data-testid="inventory-overview"]');
    const times: number[] = [];
    const frames: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      // Within the app, as staff move between the inventory tabs.
      await page.getByRole("link", { name: "Ingredients", exact: true }).click();
      await shown('[data-testid="ingredients-page"]');
      const start = performance.now();
      await page.getByRole("link", { name: "Overview", exact: true }).click();
      await page
        .getByTestId("overview-consumption")
        .locator("p.text-2xl")
        .waitFor({ timeout: 60_000 });
      times.push(performance.now() - start);
    }
    for (let run = 0; run < RUNS; run++) {
      const start = performance.now();
      await goto("/inventory");
      await page
        .getByTestId("overview-consumption")
        .locator("p.text-2xl")
        .waitFor({ timeout: 60_000 });
      frames.push(performance.now() - start);
    }
    const frameP50 = [...frames].sort((a, b) => a - b)[Math.floor(frames.length / 2)];
    const staff = await memberClient(bench.server.url, ADMIN);
    const reads: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      const start = performance.now();
      await staff.send("/api/inventory/overview", {
        method: "POST",
        body: {
          from: new Date(Date.now() - 30 * 86_400_000).toISOString(),
          to: new Date().toISOString(),
        },
      });
      reads.push(performance.now() - start);
    }
    const readP50 = [...reads].sort((a, b) => a - b)[Math.floor(reads.length / 2)];
    console.log(
      `[bench] for reference: a full page load to the figures at p50 ${frameP50.toFixed(0)} ms; ` +
        `the figures' read alone p50 ${readP50.toFixed(0)} ms`,
    );
    const sorted = [...times].sort((a, b) => a - b);
    const p50 = sorted[Math.floor(sorted.length / 2)];
    const p95 = sorted[sorted.length - 1];
    console.log(
      `[bench] inventory overview, ${MOVEMENTS} movements, ${RUNS} runs: p50 ${p50.toFixed(0)} ms, ` +
        `max ${p95.toFixed(0)} ms (goal < ${GOAL_MS} ms: ${p95 < GOAL_MS ? "met" : "NOT met"})`,
    );
    expect(await page.getByTestId("overview-consumption").textContent()).toMatch(/40[,.\s]?000/);
    await page.context().close();
  }, 600_000);
});
