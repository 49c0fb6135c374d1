// Text and pictures as GS v 0 raster chunks, drawn on an off-screen canvas. Thermal printers
// have no Arabic code page, so Arabic text is drawn (the canvas shapes and orders it).
import "@fontsource/alexandria/400.css";
import "@fontsource/alexandria/700.css";
import { loadImage, readAsDataUrl } from "../shell/imageData";

export const TICKET_FONT_STACK = "Alexandria, 'Segoe UI', Tahoma, sans-serif";
const MONO_STACK = "'Consolas','Courier New',monospace";

export const TEXT_THRESHOLD = 160;
export const IMAGE_THRESHOLD = 180;

const ARABIC = /[\u0600-\u06ff\u0750-\u077f\ufb50-\ufdff\ufe70-\ufeff]/;

export function hasArabic(text: string | null | undefined): boolean {
  return typeof text === "string" && ARABIC.test(text);
}

export interface Pixels {
  width: number;
  height: number;
  data: ArrayLike<number>;
}

// Plain threshold, no dithering; a fully transparent pixel is paper.
export function pixelsToGSv0(pixels: Pixels, threshold = TEXT_THRESHOLD): Uint8Array {
  return packRows(pixels, 0, pixels.width, pixels.height, threshold);
}

const OPAQUE_WHITE = 0xffffffff;

/**
 * Rows top..top+height of `pixels`, columns 0..width, as one GS v 0 chunk. Paper (opaque white,
 * most of a ticket) is told by one 32-bit read; every other pixel is weighed by its luminance.
 */
function packRows(
  pixels: Pixels,
  top: number,
  width: number,
  height: number,
  threshold: number,
): Uint8Array {
  const { data } = pixels;
  const stride = pixels.width;
  const bytesPerRow = Math.ceil(width / 8);
  const out = new Uint8Array(8 + bytesPerRow * height);
  out.set([
    0x1d,
    0x76,
    0x30,
    0x00,
    bytesPerRow & 0xff,
    bytesPerRow >> 8,
    height & 0xff,
    height >> 8,
  ]);
  const words =
    data instanceof Uint8ClampedArray && data.byteOffset % 4 === 0
      ? new Uint32Array(data.buffer, data.byteOffset, data.length >> 2)
      : null;
  for (let y = 0; y < height; y++) {
    const rowStart = (top + y) * stride;
    const outRow = 8 + y * bytesPerRow;
    for (let x = 0; x < width; x++) {
      const p = rowStart + x;
      if (words !== null && words[p] === OPAQUE_WHITE) continue;
      const i = p * 4;
      const luminance =
        data[i + 3] === 0 ? 255 : 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
      if (luminance < threshold) out[outRow + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return out;
}

type TicketCanvas = HTMLCanvasElement | OffscreenCanvas;
type Ctx2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function createCanvas(width: number, height: number): TicketCanvas {
  if (typeof document !== "undefined") {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }
  return new OffscreenCanvas(width, height);
}

export function canvasToGSv0(canvas: TicketCanvas, threshold = TEXT_THRESHOLD): Uint8Array {
  const ctx = canvas.getContext("2d") as Ctx2D | null;
  if (!ctx) throw new Error("no 2D canvas");
  return pixelsToGSv0(ctx.getImageData(0, 0, canvas.width, canvas.height), threshold);
}

export function makeTicketCanvas(
  width: number,
  height: number,
  invert = false,
): { canvas: TicketCanvas; ctx: Ctx2D } {
  const canvas = createCanvas(Math.max(1, Math.round(width)), Math.max(1, Math.round(height)));
  // Every ticket canvas is read back for its bits: a canvas kept in memory answers
  // getImageData without copying the picture back from the GPU or the compositor.
  const ctx = canvas.getContext("2d", { willReadFrequently: true }) as Ctx2D | null;
  if (!ctx) throw new Error("no 2D canvas");
  paintPaper(ctx, 0, canvas.width, canvas.height, invert);
  return { canvas, ctx };
}

function paintPaper(ctx: Ctx2D, top: number, width: number, height: number, invert: boolean) {
  ctx.fillStyle = invert ? "#000" : "#fff";
  ctx.fillRect(0, top, width, height);
  ctx.fillStyle = invert ? "#fff" : "#000";
  ctx.textBaseline = "middle";
}

// The web font's subsets load by unicode range, so the text to draw is handed to the loader:
// an Arabic line waits for the Arabic subset, not only the Latin one.
export async function ensureTicketFont(fontPx: number, text = " "): Promise<void> {
  if (typeof document === "undefined" || !document.fonts) return;
  try {
    await Promise.all([
      document.fonts.load(`400 ${fontPx}px Alexandria`, text),
      document.fonts.load(`700 ${fontPx}px Alexandria`, text),
    ]);
  } catch {
    // Drawing goes on with the rest of the font stack.
  }
}

const weight = (bold: unknown) => (bold ? 700 : 400);

function drawText(ctx: Ctx2D, text: string, x: number, y: number, maxWidth?: number): void {
  if (maxWidth === undefined) ctx.fillText(text, x, y);
  else ctx.fillText(text, x, y, maxWidth);
}

// --- the drawing board ------------------------------------------------------------------------
// A drawn line is not a canvas of its own: the lines asked for while a ticket (or the tickets of
// one order, one per kitchen printer) is composed are drawn together, each in its own band of one
// canvas, read back once and cut into one chunk per line, the same bytes as a canvas per line.
// A line asked for again while they wait (the header lines every printer's ticket of the order
// shares) is drawn once. Nothing is kept after: the next order's lines are drawn anew.

interface Band {
  key: string;
  width: number;
  height: number;
  invert: boolean;
  /** The web-font sizes and texts the band needs loaded; none for the monospace banner. */
  fonts: Array<[number, string]>;
  /** Draws the line in a band of its height (rounded, as its canvas was), at the top. */
  paint: (ctx: Ctx2D, height: number) => void;
  settle: (chunk: Uint8Array) => void;
  fail: (error: unknown) => void;
}

// Taller canvases are split: a canvas has a size limit, and a smaller one is cheaper to read.
const MAX_BOARD_ROWS = 4096;

let waiting: Band[] = [];
const asked = new Map<string, Promise<Uint8Array>>();
let flushAsked = false;

// After the current task: every line a ticket's composition asks for is in by then, since the
// layouts no longer wait for each line. A message, unlike a timer, is not slowed in a hidden page.
function afterThisTask(run: () => void): void {
  if (typeof MessageChannel === "undefined") {
    setTimeout(run, 0);
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    run();
  };
  channel.port2.postMessage(null);
}

function drawBand(
  key: string,
  band: Omit<Band, "key" | "settle" | "fail" | "width" | "height"> & {
    width: number;
    height: number;
  },
): Promise<Uint8Array> {
  const already = asked.get(key);
  if (already) return already;
  const chunk = new Promise<Uint8Array>((settle, fail) => {
    waiting.push({
      ...band,
      key,
      width: Math.max(1, Math.round(band.width)),
      height: Math.max(1, Math.round(band.height)),
      settle,
      fail,
    });
  });
  asked.set(key, chunk);
  if (!flushAsked) {
    flushAsked = true;
    afterThisTask(() => void drawWaiting());
  }
  return chunk;
}

async function drawWaiting(): Promise<void> {
  flushAsked = false;
  const bands = waiting;
  waiting = [];
  try {
    const texts = new Map<number, string[]>();
    for (const band of bands) {
      for (const [px, text] of band.fonts) texts.set(px, [...(texts.get(px) ?? []), text]);
    }
    await Promise.all([...texts].map(([px, list]) => ensureTicketFont(px, list.join(" "))));
    for (let first = 0; first < bands.length;) {
      let rows = 0;
      let last = first;
      while (
        last < bands.length &&
        (last === first || rows + bands[last].height <= MAX_BOARD_ROWS)
      ) {
        rows += bands[last].height;
        last++;
      }
      drawBoard(bands.slice(first, last), rows);
      first = last;
    }
  } catch (error) {
    for (const band of bands) band.fail(error);
  } finally {
    for (const band of bands) asked.delete(band.key);
  }
}

function drawBoard(bands: Band[], rows: number): void {
  const width = Math.max(...bands.map((band) => band.width));
  // Each band paints its own paper, so the board is not painted first.
  const canvas = createCanvas(width, rows);
  const ctx = canvas.getContext("2d", { willReadFrequently: true }) as Ctx2D | null;
  if (!ctx) throw new Error("no 2D canvas");
  const tops: number[] = [];
  let top = 0;
  for (const band of bands) {
    tops.push(top);
    ctx.save();
    // The band is the line's own canvas: nothing drawn in it reaches its neighbours.
    ctx.beginPath();
    ctx.rect(0, top, band.width, band.height);
    ctx.clip();
    paintPaper(ctx, top, band.width, band.height, band.invert);
    ctx.translate(0, top);
    band.paint(ctx, band.height);
    ctx.restore();
    top += band.height;
  }
  const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
  bands.forEach((band, i) => {
    const chunk = packRows(pixels, tops[i], band.width, band.height, TEXT_THRESHOLD);
    band.settle(chunk);
  });
}

export interface RasterLineOptions {
  fontPx?: number;
  bold?: boolean;
  invert?: boolean;
  align?: "left" | "center" | "right" | string;
}

export function rasterLine(
  text: string,
  width: number,
  options: RasterLineOptions = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? 26;
  const align = options.align ?? "center";
  const height = Math.round(1.4 * fontPx);
  const invert = options.invert === true;
  const key = JSON.stringify(["line", text, width, fontPx, options.bold === true, invert, align]);
  return drawBand(key, {
    width,
    height,
    invert,
    fonts: [[fontPx, text]],
    paint: (ctx, bandHeight) => {
      ctx.font = `${weight(options.bold)} ${fontPx}px ${TICKET_FONT_STACK}`;
      ctx.direction = hasArabic(text) ? "rtl" : "ltr";
      ctx.textAlign = align === "center" ? "center" : align === "right" ? "right" : "left";
      const x = align === "center" ? width / 2 : align === "right" ? width - 6 : 6;
      drawText(ctx, text, x, bandHeight / 2, width - 12);
    },
  });
}

export interface RasterBannerOptions {
  fontPx?: number;
  padY?: number;
  mono?: boolean;
  direction?: "ltr" | "rtl";
}

// White text on a black band.
export function rasterBanner(
  text: string,
  width: number,
  options: RasterBannerOptions = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? Math.round(width / 9);
  const padY = options.padY ?? Math.round(0.55 * fontPx);
  const height = fontPx + 2 * padY;
  const direction = options.direction ?? "ltr";
  const mono = options.mono === true;
  const key = JSON.stringify(["banner", text, width, fontPx, padY, mono, direction]);
  return drawBand(key, {
    width,
    height,
    invert: true,
    fonts: mono ? [] : [[fontPx, text]],
    paint: (ctx, bandHeight) => {
      ctx.font = mono ? `800 ${fontPx}px ${MONO_STACK}` : `700 ${fontPx}px ${TICKET_FONT_STACK}`;
      ctx.direction = direction;
      ctx.textAlign = "center";
      drawText(ctx, text, width / 2, bandHeight / 2, width - 12);
    },
  });
}

export interface RasterCell {
  text?: string | null;
  x: number;
  align: "left" | "center" | "right";
  bold?: boolean;
  maxW?: number;
}

export function rasterCells(
  cells: readonly RasterCell[],
  width: number,
  options: { fontPx?: number; invert?: boolean } = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? 24;
  const drawn = cells.filter((cell) => cell.text);
  const height = fontPx + 12;
  const invert = options.invert === true;
  const key = JSON.stringify([
    "cells",
    drawn.map((c) => [c.text, c.x, c.align, c.bold === true, c.maxW ?? null]),
    width,
    fontPx,
    invert,
  ]);
  return drawBand(key, {
    width,
    height,
    invert,
    fonts: [[fontPx, drawn.map((cell) => cell.text).join(" ") || " "]],
    paint: (ctx, bandHeight) => {
      for (const cell of drawn) {
        const text = cell.text as string;
        ctx.font = `${weight(cell.bold)} ${fontPx}px ${TICKET_FONT_STACK}`;
        ctx.direction = hasArabic(text) ? "rtl" : "ltr";
        ctx.textAlign = cell.align;
        const maxW = cell.maxW === undefined ? undefined : Math.round(cell.maxW * width);
        drawText(ctx, text, Math.round(cell.x * width), bandHeight / 2, maxW);
      }
    },
  });
}

// A left-to-right text at the left edge and a right-to-left text at the right edge.
export function rasterTwoCol(
  left: string | null | undefined,
  right: string | null | undefined,
  width: number,
  options: { fontPx?: number; bold?: boolean; invert?: boolean } = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? 26;
  const height = fontPx + 12;
  const invert = options.invert === true;
  const key = JSON.stringify([
    "twoCol",
    left ?? "",
    right ?? "",
    width,
    fontPx,
    options.bold === true,
    invert,
  ]);
  return drawBand(key, {
    width,
    height,
    invert,
    fonts: [[fontPx, `${left ?? ""} ${right ?? ""}`]],
    paint: (ctx, bandHeight) => {
      ctx.font = `${weight(options.bold)} ${fontPx}px ${TICKET_FONT_STACK}`;
      if (right) {
        ctx.direction = "rtl";
        ctx.textAlign = "right";
        drawText(ctx, right, width - 6, bandHeight / 2, width - 12);
      }
      if (left) {
        ctx.direction = "ltr";
        ctx.textAlign = "left";
        drawText(ctx, left, 6, bandHeight / 2, width - 12);
      }
    },
  });
}

// A remote logo is fetched (cache first) and drawn from a data URL, so the canvas is never
// tainted; this needs the data server to answer file requests with CORS headers.
export async function loadTicketImage(src: string): Promise<HTMLImageElement> {
  if (/^https?:/i.test(src)) {
    const response = await fetch(src, { cache: "force-cache" });
    if (!response.ok) throw new Error(`logo request answered ${response.status}`);
    return loadImage(await readAsDataUrl(await response.blob()));
  }
  return loadImage(src);
}

// Logos are shrunk to 0.55 of the paper, never enlarged, and centred in a paper-wide chunk.
export async function logoToEscposRaster(
  src: string | null | undefined,
  paperWidth: number,
): Promise<Uint8Array | null> {
  if (!src) return null;
  try {
    const image = await loadTicketImage(src);
    if (!image.naturalWidth || !image.naturalHeight) return null;
    const target = Math.round(0.55 * paperWidth);
    const scale = Math.min(1, target / image.naturalWidth);
    const w = Math.max(1, Math.round(image.naturalWidth * scale));
    const h = Math.max(1, Math.round(image.naturalHeight * scale));
    const { canvas, ctx } = makeTicketCanvas(paperWidth, h);
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(image, Math.round((paperWidth - w) / 2), 0, w, h);
    return canvasToGSv0(canvas, IMAGE_THRESHOLD);
  } catch {
    return null;
  }
}

// QR images: a small image is enlarged by whole pixels only, so its modules stay square.
export async function dataUrlToGSv0(
  src: string | null | undefined,
  paperWidth: number,
  options: { targetPx?: number } = {},
): Promise<Uint8Array | null> {
  if (!src) return null;
  try {
    const image = await loadImage(src);
    if (!image.naturalWidth || !image.naturalHeight) return null;
    const o = Math.min(options.targetPx ?? paperWidth, paperWidth);
    const iw = image.naturalWidth;
    const scale = iw >= o ? o / iw : Math.max(1, Math.floor(o / iw));
    const w = Math.max(1, Math.round(iw * scale));
    const h = Math.max(1, Math.round(image.naturalHeight * scale));
    const { canvas, ctx } = makeTicketCanvas(paperWidth, h);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(image, Math.round((paperWidth - w) / 2), 0, w, h);
    return canvasToGSv0(canvas, IMAGE_THRESHOLD);
  } catch {
    return null;
  }
}
