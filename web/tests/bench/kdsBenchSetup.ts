// What the kitchen display benchmarks share: the page benchmarks' server with a chef, kitchen cards
// of six lines over two stations, a signed-in /kds page, and the figures they print.
import type { Page } from "playwright-core";
import type { Account } from "../e2e/session";
import { percentile } from "./benchFigures";
import { createInChunks, startPageBench, type PageBench } from "./pageBench";

export const CHEF: Account = { name: "chef", password: "chef-password-1" };
const CREATE_CHUNK = 25;
const DISHES = ["Chicken tagine", "Lamb couscous", "Lentil soup", "Grilled fish", "Mint tea"];

export interface BenchRig extends PageBench {
  stations: string[];
}

export async function startRig(): Promise<BenchRig> {
  const stations: string[] = [];
  const bench = await startPageBench(CHEF, async (root) => {
    for (const [name, code] of [
      ["Grill", "GRL"],
      ["Cold", "CLD"],
    ])
      stations.push(
        (await root.collection("kitchen_stations").create({ name, code, active: true })).id,
      );
  });
  return { ...bench, stations };
}

/** A card as the till's Send writes it: six lines, alternating between the two stations. */
export function cardRecord(n: number, stations: readonly string[], sentAgoMs = 0) {
  return {
    dispatch_batch_id: `DSP-${Date.now()}-b${String(n).padStart(5, "0")}`,
    order_number: `B-${n}`,
    order_type: "takeaway",
    source: "POS",
    status: "new",
    archived: false,
    timestamp: new Date(Date.now() - sentAgoMs).toISOString(),
    items: Array.from({ length: 6 }, (_, l) => ({
      cartId: `c${l}`,
      name: `${DISHES[(n + l) % DISHES.length]} ${l + 1}`,
      quantity: 1 + (l % 3),
      stationId: stations[l % stations.length],
      selectedAddons: l % 2 ? [{ name: "Extra sauce" }] : [],
    })),
  };
}

/** `count` cards on the board before the measure, some started, sent over the last minutes. */
export async function seedCards(rig: BenchRig, count: number): Promise<void> {
  await createInChunks(
    count,
    (n) =>
      rig.root.collection("kitchen_dispatches").create({
        ...cardRecord(n, rig.stations, n * 4_000),
        status: n % 2 ? "new" : "preparing",
      }),
    CREATE_CHUNK,
  );
}

/**
 * A signed-in kitchen display in its own browser context, once it shows `cards` cards;
 * `init` runs in the page before the board's own scripts.
 */
export async function openKds(rig: BenchRig, cards: number, init?: () => void): Promise<Page> {
  const { page, goto, shown } = await rig.signIn({ viewport: { width: 1920, height: 1080 } });
  if (init) await page.addInitScript(init);
  await goto("/kds");
  await shown('[data-testid="kds-new"]');
  await page.waitForFunction(
    (n) => document.querySelectorAll("article[data-card-id]").length >= n,
    cards,
    { timeout: 60_000 },
  );
  return page;
}

/** Prints p50, p95 and max against the goal for p95; answers p95. */
export function report(label: string, times: readonly number[], goalMs: number): number {
  const sorted = [...times].sort((a, b) => a - b);
  const p95 = percentile(sorted, 95);
  console.log(
    `[bench] ${label}, ${sorted.length} samples: p50 ${percentile(sorted, 50).toFixed(1)} ms, ` +
      `p95 ${p95.toFixed(1)} ms, max ${sorted.at(-1)!.toFixed(1)} ms ` +
      `(goal p95 <= ${goalMs} ms: ${p95 <= goalMs ? "met" : "NOT met"})`,
  );
  return p95;
}
