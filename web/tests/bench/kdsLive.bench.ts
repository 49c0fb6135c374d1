// How fast a card sent at the till shows on the other kitchen displays, in Chromium against our
// own data server on loopback: a till page and two /kds pages, each in its own browser context,
// 150 live cards on the boards; the till sends 200 cards of six lines over two stations, one
// every 250 ms. Measured from the start of each create on the till page to the card's arrival in
// the New column of each display (a MutationObserver); all pages read the same clock,
// `performance.timeOrigin + performance.now()`. Goal: p95 <= 300 ms. The page's own part, from
// the card's realtime event to the frame that draws it, is a figure beside its floor: a copy of
// the card put beside it in the column by plain DOM code, timed the same way.
// Run with `npm run bench -- tests/bench/kdsLive.bench.ts`; not part of the test suite.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { cardRecord, openKds, report, seedCards, startRig, type BenchRig } from "./kdsBenchSetup";
import { figure } from "./benchFigures";
import { installByHand } from "./byHand";

const LIVE = 150;
const SENT = 200;
const EVERY_MS = 250;

/** Notes when the realtime event of each new card reaches the page. */
function watchArrivals() {
  const arrived: Record<string, number> = {};
  (window as unknown as { __arrived: Record<string, number> }).__arrived = arrived;
  const listen = EventSource.prototype.addEventListener;
  EventSource.prototype.addEventListener = function (
    this: EventSource,
    type: string,
    listener: EventListenerOrEventListenerObject,
    options?: boolean | AddEventListenerOptions,
  ) {
    if (type.startsWith("kitchen_dispatches"))
      listen.call(this, type, (e) => {
        const at = performance.timeOrigin + performance.now();
        const id = (JSON.parse((e as MessageEvent).data) as { record?: { id?: string } }).record
          ?.id;
        if (id) arrived[id] ??= at;
      });
    listen.call(this, type, listener, options);
  } as typeof EventSource.prototype.addEventListener;
}

/**
 * The floor of a card's arrival: each of the cards named, copied and put beside itself in the New
 * column by hand, from the insert to the next frame's start, in ms.
 */
function cardsByHand(page: Page, ids: readonly string[]): Promise<number[]> {
  return page.evaluate(async (ids) => {
    const column = document.querySelector('[data-testid="kds-new"]')!;
    const times: number[] = [];
    for (const id of ids) {
      const card = column.querySelector(`article[data-card-id="${id}"]`);
      if (!card) continue;
      const copy = card.cloneNode(true) as Element;
      copy.setAttribute("data-card-id", `by-hand-${id}`);
      times.push(
        await window.byHand!.time(
          () => card.after(copy),
          () => copy.remove(),
        ),
      );
    }
    return times;
  }, ids);
}

/**
 * Adds up the page's long tasks (over 50 ms) from now on: the time in which an arriving event
 * had to wait, whatever the machine's load does to the latencies.
 */
function watchLongTasks(page: Page) {
  return page.evaluate(() => {
    const w = window as unknown as { __longTasks: number };
    w.__longTasks = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) w.__longTasks += entry.duration;
    }).observe({ entryTypes: ["longtask"] });
  });
}

/** Notes when each card first enters the New column, and when the next frame starts after it. */
function watchNewColumn(page: Page) {
  return page.evaluate(() => {
    const seen: Record<string, number> = {};
    const drawn: Record<string, number> = {};
    Object.assign(window, { __seen: seen, __drawn: drawn });
    const column = document.querySelector('[data-testid="kds-new"]')!;
    new MutationObserver((records) => {
      const at = performance.timeOrigin + performance.now();
      for (const record of records)
        for (const node of record.addedNodes) {
          if (!(node instanceof Element)) continue;
          const cards = node.matches("article[data-card-id]")
            ? [node]
            : [...node.querySelectorAll("article[data-card-id]")];
          for (const card of cards) {
            const id = card.getAttribute("data-card-id")!;
            if (id in seen) continue;
            seen[id] = at;
            requestAnimationFrame(() => (drawn[id] = performance.timeOrigin + performance.now()));
          }
        }
    }).observe(column, { childList: true, subtree: true });
  });
}

let rig: BenchRig;

beforeAll(async () => {
  rig = await startRig();
  await seedCards(rig, LIVE);
}, 300_000);
afterAll(async () => rig?.stop());

describe("a sent card on the other kitchen displays", () => {
  it(`shows ${SENT} cards sent every ${EVERY_MS} ms over ${LIVE} live ones`, async () => {
    const displays = [
      await openKds(rig, LIVE, watchArrivals),
      await openKds(rig, LIVE, watchArrivals),
    ];
    for (const display of displays) await installByHand(display);
    for (const display of displays) await watchNewColumn(display);
    for (const display of displays) await watchLongTasks(display);
    const till = await rig.signIn({ viewport: { width: 1280, height: 900 } });
    await till.goto("/pos");
    await till.shown('[data-testid="cart-panel"]');

    const cards = Array.from({ length: SENT }, (_, n) => ({
      id: `bench${String(n).padStart(10, "0")}`,
      ...cardRecord(LIVE + n, rig.stations),
    }));
    // The till writes each card as its Send does, with its own client-made id, signed in as
    // the page's user; one create starts every 250 ms, whether or not the last one answered.
    const { started: sentAt, answered } = await till.page.evaluate(
      async ({ cards, url, every }) => {
        const auth = JSON.parse(localStorage.getItem("pocketbase_auth") ?? "{}") as {
          token?: string;
        };
        const started: Record<string, number> = {};
        const answered: Record<string, number> = {};
        const writes: Promise<unknown>[] = [];
        for (const card of cards) {
          started[card.id] = performance.timeOrigin + performance.now();
          writes.push(
            fetch(`${url}/api/collections/kitchen_dispatches/records`, {
              method: "POST",
              headers: { "Content-Type": "application/json", Authorization: auth.token ?? "" },
              body: JSON.stringify(card),
            }).then((r) => {
              if (!r.ok) throw new Error(`create answered ${r.status}`);
              answered[card.id] = performance.timeOrigin + performance.now();
            }),
          );
          await new Promise((done) => setTimeout(done, every));
        }
        await Promise.all(writes);
        return { started, answered };
      },
      { cards, url: rig.server.url, every: EVERY_MS },
    );

    report(
      "sent card to the data server's answer on the till",
      cards.map((c) => answered[c.id] - sentAt[c.id]),
      300,
    );
    for (const [i, display] of displays.entries()) {
      await display.waitForFunction(
        (ids) => {
          const seen = (window as unknown as { __seen: Record<string, number> }).__seen;
          return ids.every((id) => id in seen);
        },
        cards.map((c) => c.id),
        { timeout: 60_000, polling: 500 },
      );
      const { seen, drawn, arrived, longTasks } = await display.evaluate(() => {
        const w = window as unknown as Record<
          "__seen" | "__drawn" | "__arrived",
          Record<string, number>
        > & { __longTasks: number };
        return { seen: w.__seen, drawn: w.__drawn, arrived: w.__arrived, longTasks: w.__longTasks };
      });
      console.log(
        `[bench] display ${i + 1}: ${(longTasks / SENT).toFixed(1)} ms a sent card in long tasks`,
      );
      const delivered = cards.filter((c) => c.id in arrived);
      report(
        `sent card to its realtime event on display ${i + 1}`,
        delivered.map((c) => arrived[c.id] - sentAt[c.id]),
        300,
      );
      const latencies = cards.map((c) => seen[c.id] - sentAt[c.id]);
      const p95 = report(`sent card to the New column of display ${i + 1}`, latencies, 300);
      expect(p95).toBeGreaterThan(0);
      // The page's own part: from the card's realtime event to the frame that draws it.
      const shown = report(
        `realtime event to the frame with the card, display ${i + 1}`,
        delivered.filter((c) => c.id in drawn).map((c) => drawn[c.id] - arrived[c.id]),
        16,
      );
      const floor = report(
        `the same card put in by hand, display ${i + 1}`,
        await cardsByHand(
          display,
          cards.map((c) => c.id),
        ),
        16,
      );
      figure(
        `kitchen display ${i + 1}, a card's event to its frame, p95`,
        shown,
        floor,
        "ms",
        "<=",
        1.5,
      );
    }
  }, 600_000);
});
