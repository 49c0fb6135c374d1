// How long the kitchen display's one-second tick takes with 300 cards shown, in Chromium against
// our own data server: from the clock's callback to the end of the redraw it causes, style and
// layout included (a layout forced right after React's work). Goal: p95 under 16 ms, one frame.
// Run with `npm run bench -- tests/bench/kdsTick.bench.ts`; not part of the test suite.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openKds, report, seedCards, startRig, type BenchRig } from "./kdsBenchSetup";

const CARDS = 300;
const TICKS = 60;
const WARM_UP = 3;

/** Times every one-second interval callback of the page with the work it queues right away. */
function timeTicks() {
  const w = window as unknown as { __ticks: number[] };
  w.__ticks = [];
  const native = window.setInterval.bind(window);
  window.setInterval = ((handler: TimerHandler, ms?: number, ...args: unknown[]) => {
    if (ms !== 1000 || typeof handler !== "function") return native(handler, ms, ...args);
    return native(() => {
      const start = performance.now();
      handler();
      // Queued after the redraw React queued in the callback, so it runs once that is done.
      queueMicrotask(() => {
        void document.body.offsetHeight;
        w.__ticks.push(performance.now() - start);
      });
    }, ms);
  }) as typeof window.setInterval;
}

let rig: BenchRig;

beforeAll(async () => {
  rig = await startRig();
  await seedCards(rig, CARDS);
}, 300_000);
afterAll(async () => rig?.stop());

describe("kitchen display tick in Chromium", () => {
  it(`redraws ${CARDS} cards each second`, async () => {
    const page = await openKds(rig, 0);
    await page.addInitScript(timeTicks);
    await page.reload();
    await page.waitForFunction(
      (n) => document.querySelectorAll("article[data-card-id]").length >= n,
      CARDS,
      { timeout: 60_000 },
    );
    expect(await page.locator("article[data-card-id]").count()).toBe(CARDS);
    await page.waitForFunction(
      (n) => (window as unknown as { __ticks: number[] }).__ticks.length >= n,
      TICKS + WARM_UP,
      { timeout: (TICKS + WARM_UP + 30) * 1000, polling: 1000 },
    );
    const ticks = await page.evaluate(() => (window as unknown as { __ticks: number[] }).__ticks);
    report(`kds tick over ${CARDS} cards`, ticks.slice(WARM_UP), 16);
  }, 300_000);
});
