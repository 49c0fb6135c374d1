// The kitchen ticket's printed bytes, Latin and Arabic, drawn in Chromium with the shipped web
// font and held to a golden record: how the lines are drawn and read back may change, what the
// printer receives may not. Three tickets built side by side, as the routing builds one per
// printer, must each come out as it does alone.
// QUENZO_WRITE_GOLDEN=1 writes the record anew (only for an intended change of the print).
import { createHash } from "node:crypto";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { decodeEscPos } from "../../printing/testing/escposDecoder";
import { bundledPageSuite, bundleEntryPage } from "./bundledPage";

const printingDir = fileURLToPath(new URL("../../printing", import.meta.url));
const webDir = fileURLToPath(new URL("../..", import.meta.url));
const goldenFile = fileURLToPath(new URL("./kitchenTicketBytes.golden.json", import.meta.url));

async function bundleKitchenPage(dir: string): Promise<string> {
  const entry = `
import { buildKitchenTicketEscPos } from ${JSON.stringify(path.join(printingDir, "kitchenTicketLayout"))};
import { DEFAULT_ESCPOS_PROFILE, lineCharsForWidth } from ${JSON.stringify(path.join(printingDir, "escposTransport"))};
import { normalizePrintConfigs } from ${JSON.stringify(path.join(printingDir, "printConfig"))};
window.kitchen = { buildKitchenTicketEscPos, DEFAULT_ESCPOS_PROFILE, lineCharsForWidth, normalizePrintConfigs };
`;
  return bundleEntryPage(dir, entry);
}

declare global {
  interface Window {
    kitchen: {
      buildKitchenTicketEscPos: typeof import("../../printing/kitchenTicketLayout").buildKitchenTicketEscPos;
      DEFAULT_ESCPOS_PROFILE: typeof import("../../printing/escposTransport").DEFAULT_ESCPOS_PROFILE;
      lineCharsForWidth: typeof import("../../printing/escposTransport").lineCharsForWidth;
      normalizePrintConfigs: typeof import("../../printing/printConfig").normalizePrintConfigs;
    };
  }
}

const bundled = bundledPageSuite(
  {
    // Inside web/ so that the entry resolves the pages' own packages.
    folderPrefix: path.join(webDir, "node_modules", ".quenzo-kitchen-bytes-"),
    bundle: bundleKitchenPage,
    global: "kitchen",
  },
  120_000,
);

const LATIN = ["Grilled fish", "Chicken tagine", "Lentil soup", "Mint lemonade", "Fried calamari"];
const ARABIC = ["سمك مشوي", "طاجين دجاج", "شوربة عدس", "ليموناضة بالنعناع", "كاليماري مقلي"];

interface Case {
  name: string;
  names: readonly string[];
  arabic: boolean;
  widthPx: number;
  orderType: string;
  station?: string;
  isDeletion?: boolean;
  // The printer cannot print reverse type: banners are drawn.
  noReverse?: boolean;
  extra?: Record<string, unknown>;
}

// A local time without a zone prints the same on every machine.
const order = (c: Case, lines: number) => ({
  id: "golden0000001",
  orderNumber: "261215#0042",
  orderType: c.orderType,
  tableName: "T7",
  waiterName: "Sam",
  timestamp: "2026-12-15T12:30:00",
  note: c.arabic ? "بدون بصل" : "",
  items: Array.from({ length: lines }, (_, i) => ({
    id: `line${i}`,
    name: `${c.names[i % c.names.length]} ${i + 1}`,
    quantity: 1 + (i % 3),
    basePrice: 6,
    totalPrice: 6 * (1 + (i % 3)),
    ...(i === 2 ? { note: c.arabic ? "حار جدا" : "extra hot" } : {}),
  })),
  ...c.extra,
});

const CASES: Case[] = [
  {
    name: "Latin, dine-in, station",
    names: LATIN,
    arabic: false,
    widthPx: 576,
    orderType: "dine-in",
    station: "Station: Grill",
  },
  // An Arabic product name on a Latin ticket is drawn beside its figures.
  {
    name: "Latin with an Arabic line, takeaway, drawn banner",
    names: [...LATIN, "شاي"],
    arabic: false,
    widthPx: 576,
    orderType: "takeaway",
    noReverse: true,
  },
  {
    name: "Arabic, dine-in, station",
    names: ARABIC,
    arabic: true,
    widthPx: 576,
    orderType: "dine-in",
    station: "Station: Grill",
  },
  {
    name: "Arabic, delivery, 58 mm",
    names: ARABIC,
    arabic: true,
    widthPx: 384,
    orderType: "delivery",
    extra: { customerName: "سارة", customerPhone: "0550 12 34 56", pagerNumber: "12" },
  },
  {
    name: "Arabic deletion",
    names: ARABIC,
    arabic: true,
    widthPx: 576,
    orderType: "takeaway",
    isDeletion: true,
  },
];

/**
 * Builds the cases' tickets in the page, all side by side or one after the other; answers them
 * with the number of canvases made meanwhile.
 */
async function buildCounted(cases: Case[], lines: number, sideBySide: boolean) {
  const jobs = cases.map((c) => ({ c, order: order(c, lines) }));
  return bundled.page.evaluate(
    async ({ jobs, sideBySide }) => {
      const k = window.kitchen;
      let canvases = 0;
      let texts = 0;
      const fillText = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function (...args) {
        texts++;
        return fillText.apply(this, args);
      };
      const create = document.createElement.bind(document);
      document.createElement = ((name: string, options?: ElementCreationOptions) => {
        if (name.toLowerCase() === "canvas") canvases++;
        return create(name, options);
      }) as typeof document.createElement;
      const configs = k.normalizePrintConfigs(undefined);
      const one = async ({ c, order }: (typeof jobs)[number]) => {
        const ctx = {
          name: "Tarvellin",
          address: "",
          phone: "",
          currencySymbol: "DA",
          config: { ...configs.kitchen, ...(c.station ? { businessName: c.station } : {}) },
          widthPx: c.widthPx,
          lineChars: k.lineCharsForWidth(c.widthPx),
          layoutArabic: c.arabic,
          cashierName: "Sam",
          profile: { ...k.DEFAULT_ESCPOS_PROFILE, supportsReverse: c.noReverse !== true },
        };
        const bytes = await k.buildKitchenTicketEscPos(order as never, ctx, {
          isDeletion: c.isDeletion,
          businessName: c.station,
        });
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) {
          text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        }
        return btoa(text);
      };
      try {
        if (sideBySide) return { tickets: await Promise.all(jobs.map(one)), canvases, texts };
        const tickets: string[] = [];
        for (const job of jobs) tickets.push(await one(job));
        return { tickets, canvases, texts };
      } finally {
        document.createElement = create;
        CanvasRenderingContext2D.prototype.fillText = fillText;
      }
    },
    { jobs, sideBySide },
  );
}

const build = async (cases: Case[], lines: number, sideBySide: boolean) =>
  (await buildCounted(cases, lines, sideBySide)).tickets;

const sha = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

/** The ticket as the printer reads it: text lines as text, each drawn block by size and hash. */
function record(base64: string) {
  const bytes = new Uint8Array(Buffer.from(base64, "base64"));
  const lines = decodeEscPos(bytes).items.map((item) => {
    if (item.kind === "raster") {
      return `raster ${item.bytesPerRow * 8}x${item.height} ${sha(item.data).slice(0, 16)}`;
    }
    if (item.kind === "text") return `${item.bold ? "b" : "-"}${item.big ? "2" : "-"} ${item.text}`;
    return JSON.stringify(item);
  });
  return { length: bytes.length, sha256: sha(bytes), lines };
}

describe("kitchen ticket bytes", () => {
  it("prints each ticket as the golden record holds it, drawing each on one canvas", async () => {
    const built = await buildCounted(CASES, 20, false);
    const tickets = built.tickets.map(record);
    const drawnLines = tickets.flatMap((t) => t.lines).filter((l) => l.startsWith("raster"));
    expect(drawnLines.length).toBeGreaterThan(80);
    // A ticket's lines are drawn together: at most one canvas a ticket, not one a line.
    expect(built.canvases).toBeLessThanOrEqual(CASES.length);
    const got = Object.fromEntries(CASES.map((c, i) => [c.name, tickets[i]]));
    if (process.env.QUENZO_WRITE_GOLDEN === "1") {
      await writeFile(goldenFile, JSON.stringify(got, null, 2) + "\n");
    }
    const golden = JSON.parse(await readFile(goldenFile, "utf8"));
    for (const c of CASES) {
      expect(got[c.name].lines, c.name).toEqual(golden[c.name].lines);
      expect(got[c.name].sha256, c.name).toBe(golden[c.name].sha256);
    }
    expect(bundled.problems).toEqual([]);
  }, 120_000);

  it("draws the lines the printers' tickets of one order share once", async () => {
    // One order's lines over three stations, as the routing prints it: the header is the same.
    const arabic = CASES[2];
    const stations = [0, 1, 2].map((n) => ({ ...arabic, name: `${arabic.name} ${n}` }));
    const order20 = order(arabic, 21);
    const byStation = stations.map((c, n) => ({
      ...c,
      extra: { items: order20.items.filter((_, i) => i % 3 === n) },
    }));
    const alone = await buildCounted(byStation, 21, false);
    const together = await buildCounted(byStation, 21, true);
    expect(together.tickets).toEqual(alone.tickets);
    // Order type, user, table, column header and the order's note: drawn once, not three times.
    expect(alone.texts - together.texts).toBe(2 * (1 + 1 + 1 + 2 + 1));
    expect(together.canvases).toBe(1);
  }, 120_000);

  it("prints the same bytes when the tickets of one order are built side by side", async () => {
    const alone = await build(CASES, 20, false);
    // Twice in a row: a second order's tickets must not take anything left from the first's.
    for (let round = 0; round < 2; round++) {
      expect(await build(CASES, 20, true)).toEqual(alone);
    }
  }, 120_000);
});
