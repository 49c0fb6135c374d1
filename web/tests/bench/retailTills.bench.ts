// Four retail tills in Chromium over a catalogue of 10,000 products, 20,000 variants and 20,000
// barcodes on our own data server: what one sale costs each of the three other tills, the
// network bytes they receive and the script time they spend on it, against the floor of each of
// them reading the one changed variant once, by page code in a task of its own (goal ≤ 2 × each).
// A sale moves the variant's stock only; each till hears it as a realtime event and applies it
// to its catalogue index. Bytes are those received: the event's frame, and the whole answer
// (headers included) of any request a till makes; the floor's read is counted the same way.
// Script time is Chromium's own count of the page's script (`Performance.getMetrics`'
// ScriptDuration, in thread time) over the same span for both: from the sale's or the read's
// start until the till has had the time it waits to gather a burst of changes, and a margin,
// after the event or the answer was in. Each figure is the mean per sale over every other till;
// the same span with nothing done is printed beside, for what the tills' own clocks cost.
import type { CDPSession, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { RETAIL_CATALOG_DELAY_MS } from "../../erp/till/catalogLive";
import { memberClient } from "../e2e/session";
import { figure, percentile } from "./benchFigures";
import { profiled } from "./cpuProfile";
import { pageBenchSuite, seedInBatches } from "./pageBench";

const ADMIN = { name: "shopkeeper", password: "shop-password-1" };
const PRODUCTS = 10_000;
const VARIANTS = 20_000;
const TILLS = 4;
const SALES = 30;
const SETTLE_MS = RETAIL_CATALOG_DELAY_MS + 200;

const id = (prefix: string, n: number) => prefix + String(n).padStart(14, "0");
const barcodeOf = (n: number) => String(5_000_000_000_000 + n);
const priceOf = (n: number) => 1 + (n % 50);
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

let registerId = "";
const bench = pageBenchSuite(
  ADMIN,
  async (root) => {
    const settings = (await root.collection("settings").getFullList())[0];
    await root.collection("settings").update(settings.id, { erpEnabled: true });
    const register = await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash"] });
    registerId = register.id;
    await seedInBatches(root, "erp_products", PRODUCTS, (n) => ({
      id: id("p", n),
      name: `Product ${n} ${["shoe", "sock", "hat", "coat"][n % 4]}`,
      sku: `SKU-${n}`,
    }));
    await seedInBatches(root, "erp_variants", VARIANTS, (n) => ({
      id: id("v", n),
      product_id: id("p", n % PRODUCTS),
      name: n < PRODUCTS ? "Default" : "Large",
      sku: `V-${n}`,
      price: priceOf(n),
    }));
    await seedInBatches(root, "erp_barcodes", VARIANTS, (n) => ({
      barcode: barcodeOf(n),
      variant_id: id("v", n),
    }));
  },
  600_000,
);

/** What one till received and ran since its meter was last read. */
interface Meter {
  cdp: CDPSession;
  bytes: number;
  /** Realtime events of the variants heard. */
  events: number;
  /** Answers received (an index reload would show here). */
  answers: string[];
}

async function meterOf(page: Page): Promise<Meter> {
  const cdp = await page.context().newCDPSession(page);
  const meter: Meter = { cdp, bytes: 0, events: 0, answers: [] };
  const urls = new Map<string, string>();
  await cdp.send("Network.enable");
  await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
  cdp.on("Network.requestWillBeSent", (e) => urls.set(e.requestId, e.request.url));
  cdp.on("Network.loadingFinished", (e) => {
    const url = urls.get(e.requestId) ?? "";
    // The page's own files are not the data server's traffic, nor is the connection's pulse,
    // which runs on its own clock whatever the tills do.
    if (!url.includes("/api/") || new URL(url).pathname === "/api/health") return;
    meter.bytes += e.encodedDataLength;
    meter.answers.push(new URL(url).pathname);
  });
  cdp.on("Network.eventSourceMessageReceived", (e) => {
    const frame = `${e.eventId ? `id:${e.eventId}\n` : ""}event:${e.eventName}\ndata:${e.data}\n\n`;
    meter.bytes += Buffer.byteLength(frame);
    if (e.eventName.startsWith("erp_variants")) meter.events++;
  });
  return meter;
}

const scriptMs = async (meter: Meter) => {
  const { metrics } = await meter.cdp.send("Performance.getMetrics");
  return 1000 * (metrics.find((m) => m.name === "ScriptDuration")?.value ?? 0);
};

/** Runs `act` and waits until `arrived` holds on every till, then the settling span. */
async function spanOn(
  meters: Meter[],
  act: () => Promise<unknown>,
  arrived: (meter: Meter, before: Meter) => boolean,
): Promise<{ bytes: number[]; script: number[]; answers: string[][] }> {
  const before = meters.map((m) => ({ ...m, answers: [...m.answers] }));
  const scriptBefore = await Promise.all(meters.map(scriptMs));
  await act();
  const deadline = Date.now() + 30_000;
  while (!meters.every((m, i) => arrived(m, before[i]))) {
    if (Date.now() > deadline) throw new Error("a till heard nothing");
    await pause(5);
  }
  await pause(SETTLE_MS);
  const scriptAfter = await Promise.all(meters.map(scriptMs));
  return {
    bytes: meters.map((m, i) => m.bytes - before[i].bytes),
    script: meters.map((_, i) => scriptAfter[i] - scriptBefore[i]),
    answers: meters.map((m, i) => m.answers.slice(before[i].answers.length)),
  };
}

/** Opens the till and waits until a scan finds a code, so its index is in. */
async function openTill(): Promise<Page> {
  const { page, goto, shown } = await bench.signIn();
  await goto("/erp/pos");
  await shown('[data-testid="retail-till"]');
  await page.evaluate(
    async (code) => {
      const input = document.querySelector<HTMLInputElement>('[data-testid="scan-field"]')!;
      const deadline = Date.now() + 120_000;
      while (!document.querySelector('[data-testid="cart-line"]')) {
        if (Date.now() > deadline) throw new Error("the index never came in");
        input.value = code;
        input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
        await new Promise((r) => setTimeout(r, 20));
      }
    },
    barcodeOf(VARIANTS - 1),
  );
  await page.keyboard.press("Escape");
  await page.getByTestId("cart-empty").waitFor();
  return page;
}

describe(`a sale on one of ${TILLS} retail tills over ${VARIANTS} variants`, () => {
  it("costs each other till its event, against one read of the changed variant", async () => {
    const tills: Page[] = [];
    for (let n = 0; n < TILLS; n++) tills.push(await openTill());
    const others = await Promise.all(tills.slice(1).map(meterOf));
    // The first till's member rings the sales up on the data server, as its checkout does.
    const seller = await memberClient(bench.server.url, ADMIN);
    // The floor's read runs as the page's own code would, in a task of its own (a timer, as a
    // change heard would start it), not inside the bench's call into the page.
    const reader = async (page: Page, variantId: string) =>
      page.evaluate(
        ({ url, variantId }) => {
          setTimeout(async () => {
            const token = JSON.parse(localStorage.getItem("pocketbase_auth") ?? "{}").token;
            const answer = await fetch(`${url}/api/collections/erp_variants/records/${variantId}`, {
              headers: { Authorization: token },
            });
            (window as { benchRead?: unknown }).benchRead = await answer.json();
          }, 0);
        },
        { url: bench.server.url, variantId },
      );

    const sale = { bytes: [] as number[], script: [] as number[] };
    const read = { bytes: [] as number[], script: [] as number[] };
    // The same span with nothing done: what the tills' own clocks cost meanwhile, in both.
    const still: number[] = [];
    // With BENCH_CPU_PROFILE, the second till's profile over the sales and the reads.
    await profiled(others[0].cdp, "retail tills, a sale and a read on another till", async () => {
      for (let s = 0; s < SALES; s++) {
        const n = (s * 7919) % VARIANTS;
        const sold = await spanOn(
          others,
          () =>
            seller.send("/api/erp/checkout", {
              method: "POST",
              body: {
                clientKey: `bench-${s}-${Date.now()}`,
                registerId,
                discountType: "amount",
                discountValue: 0,
                taxRate: 0,
                taxEnabled: false,
                tip: 0,
                expectedTotal: priceOf(n),
                lines: [{ variantId: id("v", n), qty: 1 }],
                tenders: [{ method: "cash", amount: priceOf(n) }],
              },
            }),
          (meter, before) => meter.events > before.events,
        );
        // A sale must not make a till read its index, or anything else, again.
        expect(sold.answers.flat()).toEqual([]);
        sale.bytes.push(...sold.bytes);
        sale.script.push(...sold.script);
        const floor = await spanOn(
          others,
          () => Promise.all(tills.slice(1).map((page) => reader(page, id("v", n)))),
          (meter, before) => meter.answers.length > before.answers.length,
        );
        read.bytes.push(...floor.bytes);
        read.script.push(...floor.script);
        still.push(
          ...(
            await spanOn(
              others,
              async () => {},
              () => true,
            )
          ).script,
        );
      }
    });
    // A cost is what the tills spend over all the sales, per sale: the mean, not a percentile
    // of spans most of which hold a few microseconds of work.
    const mean = (list: number[]) => list.reduce((a, b) => a + b, 0) / list.length;
    const at = (list: number[], p: number) =>
      percentile(
        [...list].sort((x, y) => x - y),
        p,
      );
    const ms = (list: number[]) =>
      `mean ${mean(list).toFixed(3)}, p50 ${at(list, 50).toFixed(3)}, ` +
      `p95 ${at(list, 95).toFixed(3)}, max ${at(list, 100).toFixed(3)} ms`;
    console.log(
      `[bench] each other till per sale, ${sale.bytes.length} samples: bytes mean ` +
        `${mean(sale.bytes).toFixed(0)} (one read ${mean(read.bytes).toFixed(0)}); script ` +
        `${ms(sale.script)} (one read ${ms(read.script)}; nothing done ${ms(still)})`,
    );
    const name = `a sale on one of ${TILLS} retail tills, ${VARIANTS} variants: each other till's`;
    figure(`${name} bytes, mean`, mean(sale.bytes), mean(read.bytes), "B", "<=", 2);
    figure(`${name} script, mean`, mean(sale.script), mean(read.script), "ms", "<=", 2);
    await Promise.all(tills.map((page) => page.context().close()));
  }, 600_000);
});
