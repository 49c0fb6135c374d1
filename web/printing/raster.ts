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
  const { width, height, data } = pixels;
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
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const luminance =
        data[i + 3] === 0 ? 255 : 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
      if (luminance < threshold) out[8 + y * bytesPerRow + (x >> 3)] |= 0x80 >> (x & 7);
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
  // Every ticket canvas is read back once for its bits: a canvas kept in memory answers
  // getImageData without copying the picture back from the GPU or the compositor.
  const ctx = canvas.getContext("2d", { willReadFrequently: true }) as Ctx2D | null;
  if (!ctx) throw new Error("no 2D canvas");
  ctx.fillStyle = invert ? "#000" : "#fff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = invert ? "#fff" : "#000";
  ctx.textBaseline = "middle";
  return { canvas, ctx };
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

export interface RasterLineOptions {
  fontPx?: number;
  bold?: boolean;
  invert?: boolean;
  align?: "left" | "center" | "right" | string;
}

export async function rasterLine(
  text: string,
  width: number,
  options: RasterLineOptions = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? 26;
  const align = options.align ?? "center";
  await ensureTicketFont(fontPx, text);
  const { canvas, ctx } = makeTicketCanvas(width, Math.round(1.4 * fontPx), options.invert);
  ctx.font = `${weight(options.bold)} ${fontPx}px ${TICKET_FONT_STACK}`;
  ctx.direction = hasArabic(text) ? "rtl" : "ltr";
  ctx.textAlign = align === "center" ? "center" : align === "right" ? "right" : "left";
  const x = align === "center" ? width / 2 : align === "right" ? width - 6 : 6;
  drawText(ctx, text, x, canvas.height / 2, width - 12);
  return canvasToGSv0(canvas, TEXT_THRESHOLD);
}

export interface RasterBannerOptions {
  fontPx?: number;
  padY?: number;
  mono?: boolean;
  direction?: "ltr" | "rtl";
}

// White text on a black band.
export async function rasterBanner(
  text: string,
  width: number,
  options: RasterBannerOptions = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? Math.round(width / 9);
  const padY = options.padY ?? Math.round(0.55 * fontPx);
  if (!options.mono) await ensureTicketFont(fontPx, text);
  const { canvas, ctx } = makeTicketCanvas(width, fontPx + 2 * padY, true);
  ctx.font = options.mono
    ? `800 ${fontPx}px ${MONO_STACK}`
    : `700 ${fontPx}px ${TICKET_FONT_STACK}`;
  ctx.direction = options.direction ?? "ltr";
  ctx.textAlign = "center";
  drawText(ctx, text, width / 2, canvas.height / 2, width - 12);
  return canvasToGSv0(canvas, TEXT_THRESHOLD);
}

export interface RasterCell {
  text?: string | null;
  x: number;
  align: "left" | "center" | "right";
  bold?: boolean;
  maxW?: number;
}

export async function rasterCells(
  cells: readonly RasterCell[],
  width: number,
  options: { fontPx?: number; invert?: boolean } = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? 24;
  const drawn = cells.filter((cell) => cell.text);
  await ensureTicketFont(fontPx, drawn.map((cell) => cell.text).join(" ") || " ");
  const { canvas, ctx } = makeTicketCanvas(width, fontPx + 12, options.invert);
  for (const cell of drawn) {
    const text = cell.text as string;
    ctx.font = `${weight(cell.bold)} ${fontPx}px ${TICKET_FONT_STACK}`;
    ctx.direction = hasArabic(text) ? "rtl" : "ltr";
    ctx.textAlign = cell.align;
    const maxW = cell.maxW === undefined ? undefined : Math.round(cell.maxW * width);
    drawText(ctx, text, Math.round(cell.x * width), canvas.height / 2, maxW);
  }
  return canvasToGSv0(canvas, TEXT_THRESHOLD);
}

// A left-to-right text at the left edge and a right-to-left text at the right edge.
export async function rasterTwoCol(
  left: string | null | undefined,
  right: string | null | undefined,
  width: number,
  options: { fontPx?: number; bold?: boolean; invert?: boolean } = {},
): Promise<Uint8Array> {
  const fontPx = options.fontPx ?? 26;
  await ensureTicketFont(fontPx, `${left ?? ""} ${right ?? ""}`);
  const { canvas, ctx } = makeTicketCanvas(width, fontPx + 12, options.invert);
  ctx.font = `${weight(options.bold)} ${fontPx}px ${TICKET_FONT_STACK}`;
  if (right) {
    ctx.direction = "rtl";
    ctx.textAlign = "right";
    drawText(ctx, right, width - 6, canvas.height / 2, width - 12);
  }
  if (left) {
    ctx.direction = "ltr";
    ctx.textAlign = "left";
    drawText(ctx, left, 6, canvas.height / 2, width - 12);
  }
  return canvasToGSv0(canvas, TEXT_THRESHOLD);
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
