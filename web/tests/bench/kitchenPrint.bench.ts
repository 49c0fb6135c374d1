// How long a 20-line order over three kitchen stations takes, in the real program, from the
// routing call to the last byte at the last of three loopback TCP printers. Prints p50/p95 of
// 200 runs for Latin names and for Arabic names (the Arabic tickets go out as raster images).
// Its floor, after each run and timed the same way: the same work done the plainest way, in the
// same page: the tickets' texts encoded and the lines they draw (each distinct line once) drawn
// by a few lines of plain canvas code on one canvas, read back and packed into GS v 0 blocks;
// then the three tickets' bytes sent by three plain sockets at once. The sockets alone (the floor
// before the floor drew anything) are printed beside it, with the share of the floor that is
// drawing. Run with `npm run bench` (see vitest.bench.config.ts); not part of the test suite.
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

// What a ticket draws and writes, for the floor: the Arabic tickets draw their order type, user
// and table lines and the column header once for the three printers, and one row per line; the
// Latin ones draw nothing and write text.
interface FloorCell {
  text: string;
  x: number;
  align: CanvasTextAlign;
  bold: boolean;
  maxW?: number;
}
interface FloorLine {
  fontPx: number;
  height: number;
  cells: FloorCell[];
}

function floorWork(run: number, names: readonly string[], arabic: boolean) {
  const items = order(run, names, []).items;
  if (!arabic) {
    const texts = items.map((item) => `${item.name} ${item.quantity}`);
    return {
      lines: [] as FloorLine[],
      texts: ["Tarvellin", "Dine-in", "User:  Table: T7", ...texts],
    };
  }
  const centred = (text: string, fontPx: number): FloorLine => ({
    fontPx,
    height: Math.round(1.4 * fontPx),
    cells: [{ text, x: 0.5, align: "center", bold: true, maxW: 0.98 }],
  });
  const row = (fontPx: number, name: string, quantity: string, bold: boolean): FloorLine => ({
    fontPx,
    height: fontPx + 12,
    cells: [
      { text: name, x: 0.99, align: "right", bold, maxW: 0.75 },
      { text: quantity, x: 0.11, align: "center", bold, maxW: 0.2 },
    ],
  });
  const lines = [
    centred("تناول في المكان", 38),
    centred("المستخدم: غير معروف", 28),
    centred("الطاولة: T7", 28),
    row(26, "الصنف", "الكمية", true),
    ...items.map((item) => row(34, item.name, String(item.quantity), true)),
  ];
  return { lines, texts: ["Tarvellin", "261215", "12/15/2026, 12:30"] };
}

/**
 * Put on the page once: the floor's drawing, the plainest way. Every line on one canvas, read back
 * once, each line's rows packed at the text threshold; the texts encoded. Answers the byte count.
 */
const FLOOR_SCRIPT = `window.__kitchenFloor = (width, lines, texts) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = Math.max(1, lines.reduce((h, line) => h + line.height, 0));
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = "#000";
  ctx.textBaseline = "middle";
  let y = 0;
  for (const line of lines) {
    for (const cell of line.cells) {
      ctx.font = (cell.bold ? 700 : 400) + " " + line.fontPx + "px Alexandria, 'Segoe UI', Tahoma, sans-serif";
      ctx.direction = "rtl";
      ctx.textAlign = cell.align;
      ctx.fillText(cell.text, Math.round(cell.x * width), y + line.height / 2, Math.round((cell.maxW ?? 1) * width));
    }
    y += line.height;
  }
  const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  const row = Math.ceil(width / 8);
  const out = new Uint8Array(lines.length * 8 + row * canvas.height);
  for (let i = 0, p = lines.length * 8; i < canvas.height * width; i++) {
    const l = 0.299 * pixels[4 * i] + 0.587 * pixels[4 * i + 1] + 0.114 * pixels[4 * i + 2];
    if (l < 160) out[p + Math.floor(i / width) * row + ((i % width) >> 3)] |= 0x80 >> (i % width & 7);
  }
  const encoder = new TextEncoder();
  return texts.reduce((n, text) => n + encoder.encode(text).length, out.length);
}`;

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
    await evaluate(`window.__quenzoPrinting.useCatalogueStore.setState({ categories: [] });
    window.__quenzoPrinting.usePrintersStore.setState({ kitchenStations: [] });
    window.__quenzoPrinting.useSettingsStore.setState({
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
      // At least: a send the host retried late must not hold the run for ever.
      () => printers.every((p, i) => p.jobs.length >= before[i] + 1) || undefined,
      30_000,
    );

  /** Each station's last ticket sent again by a plain socket, all at once. */
  async function byPlainSockets(start = performance.now()): Promise<number> {
    const tickets = printers.map((p) => p.jobs.at(-1)!);
    const before = printers.map((p) => p.jobs.length);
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

  /** The floor of one run: the same texts and lines done by plain code, then the plain sockets. */
  async function byPlainCode(work: ReturnType<typeof floorWork>): Promise<number> {
    const start = performance.now();
    const made = await evaluate<number>(
      `window.__kitchenFloor(576, ${JSON.stringify(work.lines)}, ${JSON.stringify(work.texts)})`,
    );
    expect(made).toBeGreaterThan(0);
    return byPlainSockets(start);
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
    const arabic = names === ARABIC;
    await evaluate(FLOOR_SCRIPT);
    for (let i = 0; i < WARM_UP; i++) {
      await once(base + i, names);
      await byPlainCode(floorWork(base + i, names, arabic));
    }
    const times: number[] = [];
    const floors: number[] = [];
    const sockets: number[] = [];
    await profiled(app.cdp, `kitchen ticket ${label}`, async () => {
      for (let i = 0; i < RUNS; i++) {
        times.push(await once(base + WARM_UP + i, names));
        floors.push(await byPlainCode(floorWork(base + WARM_UP + i, names, arabic)));
        sockets.push(await byPlainSockets());
      }
    });
    for (const list of [times, floors, sockets]) list.sort((a, b) => a - b);
    const p50 = percentile(times, 50);
    const p95 = percentile(times, 95);
    const floor95 = percentile(floors, 95);
    const sockets95 = percentile(sockets, 95);
    console.log(
      `[bench] ${label}: the floor (plain drawing and sockets) p50 ` +
        `${percentile(floors, 50).toFixed(1)} ms, p95 ${floor95.toFixed(1)} ms; the same bytes by ` +
        `plain sockets alone p50 ${percentile(sockets, 50).toFixed(1)} ms, p95 ` +
        `${sockets95.toFixed(1)} ms (drawing and composing ` +
        `${Math.max(0, (100 * (floor95 - sockets95)) / floor95).toFixed(0)} % of the floor's p95); ` +
        `against the sockets alone p95 ${(p95 / sockets95).toFixed(2)} ×`,
    );
    figure(
      `kitchen ticket of ${LINES} lines to ${STATIONS} printers, ${label} names, p95`,
      p95,
      floor95,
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
