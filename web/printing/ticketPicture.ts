// The off-screen ticket picture: waiting until the ticket is drawn, making its picture pure
// black and white for thermal paper, and inlining web logos so the capture never taints.
import { loadImage, makeTicketCanvas, readAsDataUrl } from "./raster";

export const TICKET_READY_LIMIT_MS = 800;
export const PICTURE_THRESHOLD = 195;
const FALLBACK_LOGO_PX = 256;

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

function imageSettled(image: HTMLImageElement): Promise<void> {
  if (image.complete && image.naturalWidth > 0) return Promise.resolve();
  return new Promise<void>((resolve) => {
    image.addEventListener("load", () => resolve(), { once: true });
    image.addEventListener("error", () => resolve(), { once: true });
    if (typeof image.decode === "function") image.decode().then(resolve, resolve);
  });
}

async function ticketDrawn(container: ParentNode, selector: string): Promise<void> {
  while (!container.querySelector(selector)) await nextFrame();
  try {
    await document.fonts?.ready;
  } catch {
    // Capture goes on with the fonts that loaded.
  }
  await Promise.all(Array.from(container.querySelectorAll("img"), imageSettled));
  await nextFrame();
  await nextFrame();
}

/** Ends when the ticket is drawn or after 800 ms, whichever comes first. */
export function waitForTicketReady(
  container: ParentNode,
  selector: string,
  limitMs = TICKET_READY_LIMIT_MS,
): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  return Promise.race([ticketDrawn(container, selector), limit]).finally(() => clearTimeout(timer));
}

/**
 * Luminance (0.299 R + 0.587 G + 0.114 B) below the threshold is ink, everything else paper,
 * fully opaque. Weighed in thousandths so a grey exactly at the threshold stays paper.
 */
export function thresholdPixels(data: Uint8ClampedArray, threshold = PICTURE_THRESHOLD): void {
  const limit = threshold * 1000;
  for (let i = 0; i < data.length; i += 4) {
    const luminance = 299 * data[i] + 587 * data[i + 1] + 114 * data[i + 2];
    const v = luminance < limit ? 0 : 255;
    data[i] = v;
    data[i + 1] = v;
    data[i + 2] = v;
    data[i + 3] = 255;
  }
}

export async function thresholdPng(
  pngDataUrl: string,
  threshold = PICTURE_THRESHOLD,
): Promise<string> {
  try {
    const image = await loadImage(pngDataUrl);
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const ctx = canvas.getContext("2d");
    if (!ctx) return pngDataUrl;
    ctx.drawImage(image, 0, 0);
    const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
    thresholdPixels(pixels.data, threshold);
    ctx.putImageData(pixels, 0, 0);
    return canvas.toDataURL("image/png");
  } catch {
    return pngDataUrl;
  }
}

function drawnLogo(url: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => {
      try {
        const w = image.naturalWidth || FALLBACK_LOGO_PX;
        const h = image.naturalHeight || FALLBACK_LOGO_PX;
        const { canvas, ctx } = makeTicketCanvas(w, h);
        ctx.clearRect(0, 0, w, h);
        ctx.drawImage(image, 0, 0, w, h);
        resolve((canvas as HTMLCanvasElement).toDataURL("image/png"));
      } catch (error) {
        reject(error);
      }
    };
    image.onerror = () => reject(new Error("logo image failed to load"));
    image.src = url;
  });
}

async function convertLogo(url: string): Promise<string> {
  try {
    const response = await fetch(url, { mode: "cors" });
    if (response.ok) return await readAsDataUrl(await response.blob());
  } catch (error) {
    console.warn("[Printer] Logo fetch failed, drawing it instead:", error);
  }
  try {
    return await drawnLogo(url);
  } catch (error) {
    console.error("[Printer] Logo could not be inlined:", error);
    return url;
  }
}

// Page lifetime: one conversion per URL, shared while it runs and afterwards.
const logoCache = new Map<string, Promise<string>>();

export function inlineLogo(url: string | null | undefined): Promise<string> {
  if (!url || url.startsWith("data:")) return Promise.resolve(url ?? "");
  const cached = logoCache.get(url);
  if (cached) return cached;
  const pending = convertLogo(url).then(
    (result) => {
      // A logo that did not convert is tried again by the next ticket.
      if (result === url) logoCache.delete(url);
      return result;
    },
    (error: unknown) => {
      logoCache.delete(url);
      throw error;
    },
  );
  logoCache.set(url, pending);
  return pending;
}
