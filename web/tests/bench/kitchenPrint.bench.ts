// How long a 20-line order over three kitchen stations takes, in the real program, from the
// routing call to the last byte at the last of three loopback TCP printers. Prints p50/p95 of
// 200 runs for Latin names and for Arabic names (the Arabic tickets go out as raster images).
// Its floor: after each run, the same three tickets' bytes sent by three plain sockets at once,
// timed the same way. Run with `npm run bench` (see vitest.bench.config.ts); not part of the
// test suite.
import { connect } from "node:net";
import { performance } from "node:perf_hooks";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos } from "../../printing/testing/escposDecoder";
import { figure, percentile } from "./benchFigures";
import { profiled } from "./cpuProfile";
import { printerListener } from "../smoke/deviceStandIns";
import { startDisplay, startQuenzo, waitFor, type RunningApp } from "../smoke/quenzoApp";

const binary = process.env.QUENZO_BIN ?? "";
const RUNS = 200;
const WARM_UP = 5;
const LINES = 20;
const STATIONS = 3;

type Printer = Awaited<ReturnType<typeof printerListener>> & { lastByteAt: () => number };

/** A printer stand-in that also notes when its latest byte arrived. */
async function timedPrinter(): Promise<Printer> {
  const printer = await printerListener();
  let lastByteAt = 0;
  printer.server.on("connection", (socket) =>
    socket.on("data", () => (lastByteAt = performance.now())),
  );
  return { ...printer, lastByteAt: () => lastByteAt };
}

const LATIN = ["Grilled fish", "Chicken tagine", "Lentil soup", "Mint lemonade", "Fried calamari"];
const ARABIC = ["سمك مشوي", "طاجين دجاج", "شوربة عدس", "ليموناضة بالنعناع", "كاليماري مقلي"];

function order(run: number, names: readonly string[], printerIds: readonly string[]) {
  return {
    id: `bench${String(run).padStart(10, "0")}`,
    orderNumber: `261215#${String(run).padStart(4, "0")}`,
    orderType: "dine-in",
    tableName: "T7",
    items: Array.from({ length: LINES }, (_, i) => ({
      name: `${names[i % names.length]} ${i + 1}`,
      quantity: 1 + (i % 3),
      basePrice: 6,
      totalPrice: 6 * (1 + (i % 3)),
      kitchenPrinterId: printerIds[i % printerIds.length],
    })),
  };
}

describe("kitchen routing speed in the real program", () => {
  let stopDisplay = () => {};
  let app: RunningApp;
  const printers: Printer[] = [];

  const evaluate = <T>(expression: string) => app.cdp.evaluate<T>(expression);

  beforeAll(async () => {
    for (let i = 0; i < STATIONS; i++) printers.push(await timedPrinter());
    const display = await startDisplay();
    stopDisplay = display.stop;
    app = await startQuenzo(binary, display.display);
    await waitFor("the bridge", () => evaluate<boolean>("!!window.__QUENZO__"));
    await evaluate(`localStorage.setItem("quenzo_test_hooks", "1"); location.reload()`);
    await waitFor("the print hooks", () => evaluate<boolean>("!!window.__quenzoPrinting"));
    await evaluate(`window.__quenzoPrinting.useSettingsStore.setState({
      categories: [],
      kitchenStations: [],
      escposRetries: 0,
      restaurantInfo: { name: "Tarvellin", address: "", phone: "", email: "", logoUrl: "" },
    })`);
  }, 180_000);

  afterAll(async () => {
    await app?.stop();
    stopDisplay();
    for (const p of printers) p.server.close();
  });

  const records = () =>
    printers.map((p, i) => ({
      id: `pstation${i}`,
      name: `Station ${i + 1}`,
      connection: "network",
      ipAddress: "127.0.0.1",
      port: p.port,
      isEnabled: true,
      copies: 1,
    }));

  const ticketsIn = (before: number[]) =>
    waitFor(
      "every station's ticket",
      () => printers.every((p, i) => p.jobs.length === before[i] + 1) || undefined,
      10_000,
    );

  /** The floor of one run: each station's last ticket sent again by a plain socket, all at once. */
  async function byPlainSockets(): Promise<number> {
    const tickets = printers.map((p) => p.jobs.at(-1)!);
    const before = printers.map((p) => p.jobs.length);
    const start = performance.now();
    await Promise.all(
      printers.map(
        (p, i) =>
          new Promise<void>((resolve, reject) => {
            const socket = connect(p.port, "127.0.0.1", () => socket.end(tickets[i], resolve));
            socket.on("error", reject);
          }),
      ),
    );
    await ticketsIn(before);
    return Math.max(...printers.map((p) => p.lastByteAt())) - start;
  }

  /** One order through the routing; answers ms from the call to the last byte. */
  async function once(run: number, names: readonly string[]): Promise<number> {
    const list = records();
    const before = printers.map((p) => p.jobs.length);
    const expression = `window.__quenzoPrinting.routeOrderToKitchenPrinters(${JSON.stringify(
      order(
        run,
        names,
        list.map((p) => p.id),
      ),
    )}, ${JSON.stringify(list)})`;
    // Taken before the call is sent, so the figure also holds the debugging hop (well under 1 ms).
    const start = performance.now();
    const printed = await evaluate<number>(expression);
    expect(printed).toBe(STATIONS);
    await ticketsIn(before);
    return Math.max(...printers.map((p) => p.lastByteAt())) - start;
  }

  async function measure(label: string, names: readonly string[], goalMs: number, base: number) {
    for (let i = 0; i < WARM_UP; i++) await once(base + i, names);
    const times: number[] = [];
    const floors: number[] = [];
    await profiled(app.cdp, `kitchen ticket ${label}`, async () => {
      for (let i = 0; i < RUNS; i++) {
        times.push(await once(base + WARM_UP + i, names));
        floors.push(await byPlainSockets());
      }
    });
    times.sort((a, b) => a - b);
    floors.sort((a, b) => a - b);
    const p50 = percentile(times, 50);
    const p95 = percentile(times, 95);
    console.log(
      `[bench] the same bytes by plain sockets: p50 ${percentile(floors, 50).toFixed(1)} ms, ` +
        `p95 ${percentile(floors, 95).toFixed(1)} ms`,
    );
    figure(
      `kitchen ticket of ${LINES} lines to ${STATIONS} printers, ${label} names, p95`,
      p95,
      percentile(floors, 95),
      "ms",
      "<=",
      1.5,
    );
    console.log(
      `[bench] kitchen routing, ${label} names: ${LINES} lines over ${STATIONS} TCP stations, ` +
        `${RUNS} runs: p50 ${p50.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms ` +
        `(goal p95 < ${goalMs} ms: ${p95 < goalMs ? "met" : "NOT met"}); ` +
        `min ${times[0].toFixed(1)} ms, max ${times.at(-1)!.toFixed(1)} ms`,
    );
    return printers.map((p) => decodeEscPos(p.jobs.at(-1)!));
  }

  it("Latin names", async () => {
    const tickets = await measure("Latin", LATIN, 100, 0);
    for (const t of tickets) expect(t.items.at(-1)).toMatchObject({ kind: "cut" });
  });

  it("Arabic names", async () => {
    const tickets = await measure("Arabic", ARABIC, 400, 1000);
    for (const t of tickets) {
      expect(t.items.some((item) => item.kind === "raster")).toBe(true);
      expect(t.items.at(-1)).toMatchObject({ kind: "cut" });
    }
  });
});
