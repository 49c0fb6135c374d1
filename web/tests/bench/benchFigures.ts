// How the browser benchmarks print their figures: p50 and p95 against a goal, with the extremes.

/** The value at percentile `p` (0-100) of an ascending list, by the nearest rank. */
export function percentile(sorted: readonly number[], p: number): number {
  const rank = Math.ceil((p / 100) * sorted.length) - 1;
  return sorted[Math.min(sorted.length - 1, Math.max(0, rank))];
}

export function report(label: string, times: number[], goalMs: number): number {
  const sorted = [...times].sort((a, b) => a - b);
  const p50 = percentile(sorted, 50);
  const p95 = percentile(sorted, 95);
  console.log(
    `[bench] ${label}, ${sorted.length} runs: p50 ${p50.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms ` +
      `(goal p95 < ${goalMs} ms: ${p95 < goalMs ? "met" : "NOT met"}); ` +
      `min ${sorted[0].toFixed(1)} ms, max ${sorted.at(-1)!.toFixed(1)} ms`,
  );
  return p95;
}

/**
 * One row of scripts/bench.sh's table, printed as a line it collects: `value` (in `unit`) beside
 * `floor`, the same change made by a few lines of plain DOM code in the same run, and the goal as
 * a bound on value / floor (`op` "<=" or ">="). With no floor the bound is on the value itself.
 */
export function figure(
  name: string,
  value: number,
  floor: number | undefined,
  unit: string,
  op: "<=" | ">=",
  bound: number,
): void {
  console.log(`[figure] ${JSON.stringify({ name, value, floor, unit, op, bound })}`);
}
