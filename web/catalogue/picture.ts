import { loadImage, readAsDataUrl } from "../shell/imageData";
import { statusOf } from "../shell/recordFields";

export const PLACEHOLDER_IMAGE = "/placeholder.svg";

/**
 * The picture rule of catalogue writes: an empty text removes the stored picture, a data URI
 * becomes an uploaded file, and anything else (the stored file's address, the placeholder, a
 * typed address) leaves the stored picture alone (undefined: nothing to send).
 */
export function pictureValue(image: unknown, fileName: string): File | "" | undefined {
  if (image === "") return "";
  if (typeof image !== "string" || !image.startsWith("data:")) return undefined;
  return dataUriToFile(image, fileName);
}

export function dataUriToFile(dataUri: string, fileName: string): File {
  const comma = dataUri.indexOf(",");
  const header = dataUri.slice(5, comma < 0 ? undefined : comma);
  const semicolon = header.indexOf(";");
  const type = (semicolon < 0 ? header : header.slice(0, semicolon)) || "image/jpeg";
  const payload = comma < 0 ? "" : dataUri.slice(comma + 1);
  const bytes = header.includes(";base64")
    ? Uint8Array.from(atob(payload), (c) => c.charCodeAt(0))
    : new TextEncoder().encode(decodeURIComponent(payload));
  return new File([bytes], fileName, { type });
}

const ACCEPTED_TYPES = ["image/jpeg", "image/jpg", "image/png", "image/webp"];

/** Null when the file may be attached, else the message to show. */
export function validateImageFile(file: File, maxSizeMB = 5): string | null {
  if (!ACCEPTED_TYPES.includes(file.type))
    return "Please upload a valid image file (JPEG, PNG, or WebP)";
  if (file.size > maxSizeMB * 1_048_576) return `Image size must be less than ${maxSizeMB}MB`;
  return null;
}

/** The size a picture keeps within the limits, never enlarged, aspect ratio kept. */
export function scaledSize(
  width: number,
  height: number,
  maxWidth: number,
  maxHeight: number,
): { width: number; height: number } {
  let w = width;
  let h = height;
  if (w > maxWidth) {
    h = (h * maxWidth) / w;
    w = maxWidth;
  }
  if (h > maxHeight) {
    w = (w * maxHeight) / h;
    h = maxHeight;
  }
  return { width: w, height: h };
}

/**
 * A decoded picture redrawn at `size` as a JPEG data URL; `background` fills first, so a
 * transparent picture does not turn black. Null when the page gives no canvas.
 */
export function drawAsJpeg(
  image: HTMLImageElement,
  size: { width: number; height: number },
  quality: number,
  background?: string,
): string | null {
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (!context) return null;
  if (background) {
    context.fillStyle = background;
    context.fillRect(0, 0, canvas.width, canvas.height);
  }
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL("image/jpeg", quality);
}

export async function compressImageToBase64(
  file: File,
  maxWidth = 800,
  maxHeight = 600,
  quality = 0.8,
): Promise<string> {
  const source = await readAsDataUrl(file).catch(() => {
    throw new Error("Failed to read file");
  });
  const img = await loadImage(source).catch(() => {
    throw new Error("Failed to load image");
  });
  const dataUrl = drawAsJpeg(img, scaledSize(img.width, img.height, maxWidth, maxHeight), quality);
  if (!dataUrl) throw new Error("Failed to get canvas context");
  return dataUrl;
}

/** Decoded size of a data URI in kilobytes, rounded. */
export function getBase64Size(dataUri: string): number {
  const payload = dataUri.slice(dataUri.indexOf(",") + 1);
  const padding = payload.endsWith("==") ? 2 : payload.endsWith("=") ? 1 : 0;
  return Math.round((0.75 * payload.length - padding) / 1024);
}

export function resolveDisplayImage(
  product: { images?: unknown },
  variant?: { image?: unknown },
): string {
  if (typeof variant?.image === "string" && variant.image !== "") return variant.image;
  const images = Array.isArray(product.images) ? product.images : [];
  const first = images.find((image) => typeof image === "string" && image !== "");
  return typeof first === "string" ? first : PLACEHOLDER_IMAGE;
}

/** Runs `write`; on a 400 runs it once more through `retry` when that has anything to drop. */
export async function withRetryOn400<T>(
  write: () => Promise<T>,
  retry: (() => Promise<T>) | null,
): Promise<T> {
  try {
    return await write();
  } catch (error) {
    if (statusOf(error) !== 400 || !retry) throw error;
    return retry();
  }
}
