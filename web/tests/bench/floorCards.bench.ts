// How long the floor plan takes to rebuild its cards when one table changes in realtime, with
// 200 tables and 300 open orders, and how many card objects change (each changed object is one
// card redrawn). Prints p50/p95 of 500 rebuilds. Run with `npm run bench`; not part of the suite.
import { performance } from "node:perf_hooks";
import { describe, expect, it } from "vitest";
import type { Order } from "../../pos/orders/orderTypes";
import type { PosTable, TableStatus } from "../../pos/state/tablesApi";
import {
  filterCards,
  floorCards,
  reuseCards,
  withTime,
  type TableCard,
} from "../../tables/floorCards";

const TABLES = 200;
const ORDERS = 300;
const RUNS = 500;
const NOW = Date.now();
const settings = { tracking: true, sharing: false, limit: 30, ignoreActive: true };
const filters = { search: "", status: "all", waiterId: "all", overdueOnly: false } as const;

const tables: PosTable[] = Array.from({ length: TABLES }, (_, i) => ({
  id: `t${i}`,
  label: `T-${i + 1}`,
  seats: 4,
  floorId: "f1",
  x: (i % 10) * 150,
  y: Math.floor(i / 10) * 150,
}));
const orders = Array.from({ length: ORDERS }, (_, i) => ({
  id: `o${i}`,
  orderNumber: String(i),
  tableId: `t${i % TABLES}`,
  guests: 2,
  total: 10 + i,
  items: [{ name: "Tea" }],
  status: "pending",
  timestamp: new Date(NOW - (i % 50) * 60_000),
})) as unknown as Order[];

function rebuild(
  statuses: Record<string, TableStatus>,
  previous: readonly TableCard[],
  shownBefore: readonly TableCard[],
) {
  const base = reuseCards(
    previous,
    floorCards(tables, "f1", (id) => statuses[id] ?? "available", orders, {}, NOW),
  );
  const shown = reuseCards(
    shownBefore,
    filterCards(base, filters, () => false).map((c) => withTime(c, [], settings, NOW)),
  );
  return { base, shown };
}

const percentile = (sorted: number[], p: number) =>
  sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))]!;

describe(`the floor plan with ${TABLES} tables and ${ORDERS} open orders`, () => {
  it("rebuilds its cards for one realtime table update and redraws one card", () => {
    const statuses: Record<string, TableStatus> = Object.fromEntries(
      tables.map((t) => [t.id, "dine-in"]),
    );
    let { base, shown } = rebuild(statuses, [], []);
    const times: number[] = [];
    let redrawn = 0;
    for (let run = 0; run < RUNS; run++) {
      const id = `t${run % TABLES}`;
      statuses[id] = statuses[id] === "dine-in" ? "available" : "dine-in";
      const start = performance.now();
      const next = rebuild({ ...statuses }, base, shown);
      times.push(performance.now() - start);
      redrawn = next.shown.filter((c, i) => c !== shown[i]).length;
      ({ base, shown } = next);
    }
    times.sort((a, b) => a - b);
    console.info(
      `[bench] tables:card-rebuild p50 ${percentile(times, 0.5).toFixed(3)} ms, p95 ${percentile(times, 0.95).toFixed(3)} ms; cards redrawn per update: ${redrawn}`,
    );
    expect(redrawn).toBe(1);
  });
});
