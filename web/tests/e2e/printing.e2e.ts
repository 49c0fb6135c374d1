import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { bundledPageSuite, bundleEntryPage } from "./bundledPage";
import { sendEscposTcp, startLoopbackPrinter } from "./loopbackPrinter";

// The printing modules are on no route yet, so they are bundled here the way the pages are
// (Chromium 102 target, the web font emitted as files) into a blank page that puts them on
// `window.printing`.
const printingDir = fileURLToPath(new URL("../../printing", import.meta.url));

async function bundlePrintingPage(dir: string): Promise<string> {
  const modules = {
    raster: "raster",
    doc: "escposDoc",
    helpers: "ticketHelpers",
    transport: "escposTransport",
    picture: "ticketPicture",
  };
  const entry = Object.entries(modules)
    .map(
      ([name, file]) => `import * as ${name} from ${JSON.stringify(path.join(printingDir, file))};`,
    )
    .concat(`window.printing = { ${Object.keys(modules).join(", ")} };`)
    .join("\n");
  return bundleEntryPage(dir, entry);
}

type InvokeFn = import("../../printing/escposTransport").InvokeFn;
type PrintingModules = {
  raster: typeof import("../../printing/raster");
  doc: typeof import("../../printing/escposDoc");
  helpers: typeof import("../../printing/ticketHelpers");
  transport: typeof import("../../printing/escposTransport");
  picture: typeof import("../../printing/ticketPicture");
};
declare global {
  interface Window {
    printing: PrintingModules;
  }
}

const bundled = bundledPageSuite({
  folderPrefix: path.join(tmpdir(), "quenzo-printing-"),
  bundle: bundlePrintingPage,
  global: "printing",
});

type Raster = { bytesPerRow: number; rows: number; data: number[] };

// The GS v 0 chunk's header and image bits, as the printer reads them.
function parseRaster(bytes: number[]): Raster {
  expect(bytes.slice(0, 4)).toEqual([0x1d, 0x76, 0x30, 0x00]);
  const bytesPerRow = bytes[4] | (bytes[5] << 8);
  const rows = bytes[6] | (bytes[7] << 8);
  expect(bytes).toHaveLength(8 + bytesPerRow * rows);
  return { bytesPerRow, rows, data: bytes.slice(8) };
}

const isBlack = (r: Raster, x: number, y: number) =>
  (r.data[y * r.bytesPerRow + (x >> 3)] & (0x80 >> (x & 7))) !== 0;

const blackCount = (r: Raster) =>
  r.data.reduce((n, byte) => n + byte.toString(2).replace(/0/g, "").length, 0);

// Columns holding at least one black pixel: [first, last].
function blackColumns(r: Raster): [number, number] {
  let first = -1;
  let last = -1;
  for (let x = 0; x < r.bytesPerRow * 8; x++) {
    for (let y = 0; y < r.rows; y++) {
      if (isBlack(r, x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return [first, last];
}

describe("canvas to raster", () => {
  it("writes the header and thresholds putImageData pixels at 160 and 180", async () => {
    const result = await bundled.page.evaluate(async () => {
      const { raster } = window.printing;
      const canvas = document.createElement("canvas");
      canvas.width = 576;
      canvas.height = 36;
      const ctx = canvas.getContext("2d")!;
      const image = ctx.createImageData(576, 36);
      const grey = [
        [0, 160, 255],
        [1, 159, 255],
        [2, 179, 255],
        [3, 180, 255],
        [9, 0, 255],
        [10, 0, 0], // transparent black is paper
      ];
      for (const [x, level, alpha] of grey) {
        const i = x * 4;
        image.data.set([level, level, level, alpha], i);
      }
      // Pure red: luminance 76.2, black at either threshold.
      image.data.set([255, 0, 0, 255], (35 * 576 + 575) * 4);
      ctx.putImageData(image, 0, 0);
      return {
        text: Array.from(raster.canvasToGSv0(canvas)),
        logo: Array.from(raster.canvasToGSv0(canvas, raster.IMAGE_THRESHOLD)),
      };
    });
    expect(result.text.slice(0, 8)).toEqual([0x1d, 0x76, 0x30, 0x00, 0x48, 0x00, 0x24, 0x00]);
    const text = parseRaster(result.text);
    const logo = parseRaster(result.logo);
    const row0 = (r: Raster) => [0, 1, 2, 3, 9, 10].map((x) => isBlack(r, x, 0));
    expect(row0(text)).toEqual([false, true, false, false, true, false]);
    expect(row0(logo)).toEqual([true, true, true, false, true, false]);
    expect(text.data.slice(0, 2)).toEqual([0x40, 0x40]);
    expect(isBlack(text, 575, 35)).toBe(true);
    expect(blackCount(text)).toBe(3);
  });
});

// Which faces of the bundled typeface the page has loaded, as "weight subset".
declare function loadedAlexandria(): string[];

describe("drawn text", () => {
  beforeAll(async () => {
    await bundled.page.addScriptTag({
      content: `window.loadedAlexandria = () => [...document.fonts]
        .filter((f) => f.family.replace(/["']/g, "") === "Alexandria" && f.status === "loaded")
        .map((f) => f.weight + (f.unicodeRange.includes("U+600") ? " arabic" : " latin"));`,
    });
  });

  it("draws a Latin line with the bundled font", async () => {
    const result = await bundled.page.evaluate(async () => {
      const { raster } = window.printing;
      const line = await raster.rasterLine("TOTAL 12.00", 576, { bold: true });
      return {
        line: Array.from(line),
        loaded: loadedAlexandria(),
      };
    });
    const line = parseRaster(result.line);
    expect([line.bytesPerRow, line.rows]).toEqual([72, 36]);
    expect(blackCount(line)).toBeGreaterThan(100);
    expect(result.loaded).toContain("700 latin");
  });

  it("draws Arabic as one raster chunk and no text, with the Arabic font subset", async () => {
    const result = await bundled.page.evaluate(async () => {
      const { Doc } = window.printing.doc;
      const { centered, kv, AR_RECEIPT_COLS } = window.printing.helpers;
      const { DEFAULT_ESCPOS_PROFILE } = window.printing.transport;
      const ctx = {
        widthPx: 384,
        lineChars: 32,
        profile: { ...DEFAULT_ESCPOS_PROFILE },
        config: {},
      };
      const line = new Doc({ codepage: "cp858" });
      await centered(line, ctx, "Menu مرحبا today", { bold: true });
      const pair = new Doc({ codepage: "cp858" });
      await kv(pair, ctx, "المجموع", "12.00 DA");
      const row = await AR_RECEIPT_COLS.row(384, "شاورما دجاج", 2, "4.50", "9.00");
      return {
        lineParts: line.parts.map((p) => Array.from(p)),
        pairParts: pair.parts.map((p) => Array.from(p)),
        row: Array.from(row),
        loaded: loadedAlexandria(),
      };
    });
    expect(result.lineParts).toHaveLength(1);
    const line = parseRaster(result.lineParts[0]);
    expect([line.bytesPerRow, line.rows]).toEqual([48, 34]);
    expect(blackCount(line)).toBeGreaterThan(50);
    expect(result.pairParts).toHaveLength(1);
    expect(parseRaster(result.pairParts[0]).rows).toBe(36);
    const row = parseRaster(result.row);
    expect(row.rows).toBe(36);
    // Item name at the right edge, total at the left: both halves carry ink.
    const [first, last] = blackColumns(row);
    expect(first).toBeLessThan(40);
    expect(last).toBeGreaterThan(340);
    expect(result.loaded).toEqual(expect.arrayContaining(["400 arabic", "700 arabic"]));
  });

  it("draws banners as white on black", async () => {
    const bytes = await bundled.page.evaluate(async () => {
      const { raster } = window.printing;
      return Array.from(await raster.rasterBanner("TAKEAWAY", 576));
    });
    const banner = parseRaster(bytes);
    // Font 64 and margins of 35 above and below.
    expect(banner.rows).toBe(64 + 2 * 35);
    expect(blackCount(banner)).toBeGreaterThan(banner.bytesPerRow * 8 * banner.rows * 0.6);
    expect(isBlack(banner, 0, 0)).toBe(true);
  });
});

describe("images", () => {
  // A solid black square as a PNG data URL, made in the page.
  const squareUrl = (size: number) =>
    bundled.page.evaluate((n) => {
      const c = document.createElement("canvas");
      c.width = n;
      c.height = n;
      const ctx = c.getContext("2d")!;
      ctx.fillRect(0, 0, n, n);
      return c.toDataURL("image/png");
    }, size);

  it.each([
    [200, [188, 387], 200],
    [1000, [130, 446], 317],
  ])("a %d-dot logo on 576 paper spans %j", async (size, span, rows) => {
    const url = await squareUrl(size);
    const bytes = await bundled.page.evaluate(async (src) => {
      const { raster } = window.printing;
      const chunk = await raster.logoToEscposRaster(src, 576);
      return chunk && Array.from(chunk);
    }, url);
    const logo = parseRaster(bytes!);
    expect(logo.bytesPerRow).toBe(72);
    expect(logo.rows).toBe(rows);
    expect(blackColumns(logo)).toEqual(span);
  });

  it("fetches a remote logo and gives null for a missing one", async () => {
    const png = Buffer.from((await squareUrl(40)).split(",")[1], "base64");
    // A page of its own: the 404 is on purpose and must not count against the shared page.
    const { page: other } = await bundled.open();
    await other.route("**/logo-ok.png", (route) =>
      route.fulfill({ contentType: "image/png", body: png }),
    );
    await other.route("**/logo-missing.png", (route) => route.fulfill({ status: 404, body: "" }));
    const result = await other.evaluate(async () => {
      const { raster } = window.printing;
      const ok = await raster.logoToEscposRaster(`${location.origin}/logo-ok.png`, 384);
      const missing = await raster.logoToEscposRaster(`${location.origin}/logo-missing.png`, 384);
      const broken = await raster.dataUrlToGSv0("data:image/png;base64,AAAA", 384);
      return { ok: ok && Array.from(ok), missing, broken };
    });
    expect(blackColumns(parseRaster(result.ok!))).toEqual([172, 211]);
    expect(result.missing).toBeNull();
    expect(result.broken).toBeNull();
  });

  it("enlarges a small QR image by whole pixels only", async () => {
    const url = await squareUrl(50);
    const bytes = await bundled.page.evaluate(async (src) => {
      const { raster } = window.printing;
      const chunk = await raster.dataUrlToGSv0(src, 576, { targetPx: 242 });
      return chunk && Array.from(chunk);
    }, url);
    const qr = parseRaster(bytes!);
    expect(qr.rows).toBe(200);
    expect(blackColumns(qr)).toEqual([188, 387]);
  });
});

describe("a sample receipt over TCP", () => {
  it("reaches a loopback printer byte for byte, once per copy", async () => {
    const printer = await startLoopbackPrinter();
    await bundled.page.exposeFunction(
      "hostInvoke",
      (command: string, args: Record<string, unknown>) => {
        if (command !== "send_escpos_tcp") return Promise.reject(`unknown command ${command}`);
        return sendEscposTcp(args as { host: string; port: number; data: number[] });
      },
    );

    const built = await bundled.page.evaluate(async (printerPort) => {
      const { doc, helpers, transport } = window.printing;
      const target = {
        kind: "tcp" as const,
        host: "127.0.0.1",
        port: printerPort,
        widthPx: 576,
        copies: 2,
      };
      const ctx = {
        widthPx: 576,
        lineChars: transport.lineCharsForWidth(576),
        profile: transport.escposProfileOf({}, transport.printerKeyForTarget(target)),
        config: { showLogo: false, businessName: "Rivi RUR - Receipt" },
        name: "Chez Nous",
        address: "1 Rue des Oliviers",
        currencySymbol: "€",
      };
      const receipt = new doc.Doc({ codepage: ctx.profile.codepage });
      receipt.init();
      await helpers.headerBlock(receipt, ctx);
      await helpers.typeBanner(receipt, ctx, "TAKEAWAY");
      helpers.fourCol(receipt, ctx, "Crème brûlée", 2, "4.50", "9.00");
      helpers.fourCol(receipt, ctx, "Thé à la menthe", 1, "6.00", "6.00");
      helpers.solidSep(receipt, ctx);
      await helpers.kv(receipt, ctx, "Total", helpers.money(ctx, 15), { bold: true });
      await helpers.centered(receipt, ctx, "شكرا لزيارتكم");
      receipt.barcode("260101", { type: "code128" });
      helpers.finish(receipt, ctx);
      const bytes = receipt.build();
      const { hostInvoke } = window as unknown as { hostInvoke: InvokeFn };
      const invoke: InvokeFn = (command, args) => hostInvoke(command, args);
      await transport.sendEscPos(bytes, target, { invoke });
      return Array.from(bytes);
    }, printer.port);
    await expect.poll(() => printer.jobs.length).toBe(2);
    printer.close();
    const { jobs } = printer;
    expect(jobs.map((job) => Array.from(job))).toEqual([built, built]);
    const job = jobs[0];
    expect(Array.from(job.subarray(0, 5))).toEqual([0x1b, 0x40, 0x1b, 0x74, 0x13]);
    expect(job.includes(Buffer.from([0x43, 0x72, 0x8a, 0x6d, 0x65]))).toBe(true); // "Crème"
    expect(job.includes(Buffer.from("15.00 \xd5", "latin1"))).toBe(true); // the euro sign
    expect(job.includes(Buffer.from([0x1d, 0x76, 0x30, 0x00]))).toBe(true); // the Arabic line
    expect(Array.from(job.subarray(-4))).toEqual([0x1d, 0x56, 0x42, 0x00]);
  });
});

describe("page health", () => {
  it("saw no errors in the page", () => {
    expect(bundled.problems).toEqual([]);
  });
});

describe("ticket pictures", () => {
  it("turns a picture pure black and white at 195, opaque", async () => {
    const pixels = await bundled.page.evaluate(async () => {
      const { picture } = window.printing;
      const canvas = document.createElement("canvas");
      canvas.width = 4;
      canvas.height = 1;
      const ctx = canvas.getContext("2d")!;
      const image = ctx.createImageData(4, 1);
      image.data.set([194, 194, 194, 255, 195, 195, 195, 255, 255, 0, 0, 255, 0, 0, 0, 0]);
      ctx.putImageData(image, 0, 0);
      const out = await picture.thresholdPng(canvas.toDataURL("image/png"), 195);
      const img = new Image();
      img.src = out;
      await img.decode();
      const check = document.createElement("canvas");
      check.width = 4;
      check.height = 1;
      const c = check.getContext("2d")!;
      c.drawImage(img, 0, 0);
      return Array.from(c.getImageData(0, 0, 4, 1).data);
    });
    // Transparent black counts by its colour: captures are drawn on white first.
    expect(pixels).toEqual([0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255]);
  });

  it("waits for the ticket element and its images, but never past 800 ms", async () => {
    const times = await bundled.page.evaluate(async () => {
      const { picture } = window.printing;
      const box = document.createElement("div");
      document.body.appendChild(box);
      let start = performance.now();
      setTimeout(() => {
        const ticket = document.createElement("div");
        ticket.id = "arabic-thermal-ticket";
        box.appendChild(ticket);
      }, 50);
      await picture.waitForTicketReady(box, "#arabic-thermal-ticket");
      const found = performance.now() - start;
      const empty = document.createElement("div");
      start = performance.now();
      await picture.waitForTicketReady(empty, "#arabic-thermal-ticket");
      const missing = performance.now() - start;
      box.remove();
      return { found, missing };
    });
    expect(times.found).toBeGreaterThanOrEqual(45);
    expect(times.found).toBeLessThan(700);
    expect(times.missing).toBeGreaterThanOrEqual(795);
    expect(times.missing).toBeLessThan(1500);
  });
});
