// Turning a chosen file, or a typed picture address, into the editor's picture.
import type { Translate } from "../../i18n/translation";
import { compressImageToBase64, getBase64Size, validateImageFile } from "../picture";

export const PICTURE_MAX_MB = 5;
export const PICTURE_WARN_KB = 500;
const WIDTH = 800;
const HEIGHT = 600;
const QUALITY = 0.8;

export interface PictureDeps {
  alert: (message: string) => void;
  confirm: (message: string) => boolean;
  compress: (file: File, width: number, height: number, quality: number) => Promise<string>;
  fetch: typeof fetch;
}

export const browserPictureDeps = (): PictureDeps => ({
  alert: (message) => window.alert(message),
  confirm: (message) => window.confirm(message),
  compress: compressImageToBase64,
  fetch: (...args) => fetch(...args),
});

/** Compresses, then asks before keeping a large result; null when declined. */
async function compressed(file: File, t: Translate, deps: PictureDeps): Promise<string | null> {
  const dataUri = await deps.compress(file, WIDTH, HEIGHT, QUALITY);
  const size = getBase64Size(dataUri);
  if (
    size > PICTURE_WARN_KB &&
    !deps.confirm(
      t(
        "image_size_warning",
        "Image is {{size}}KB. Large images may slow down the system. Continue?",
        { size },
      ),
    )
  )
    return null;
  return dataUri;
}

const failedText = (t: Translate) =>
  t("failed_process_image", "Failed to process image. Please try again.");

/** The data URI to keep for a chosen file, or null (refused, declined or failed: already told). */
export async function pictureFromFile(
  file: File,
  t: Translate,
  deps: PictureDeps,
): Promise<string | null> {
  const refusal = validateImageFile(file, PICTURE_MAX_MB);
  if (refusal) {
    deps.alert(refusal);
    return null;
  }
  try {
    return await compressed(file, t, deps);
  } catch {
    deps.alert(failedText(t));
    return null;
  }
}

export function isWebAddress(text: string): boolean {
  return /^https?:\/\/\S+$/i.test(text.trim());
}

/**
 * A typed address fetched and compressed as an upload would be: the record's picture is a file,
 * so an address alone would not be kept. A server that refuses cross-origin reads fails here too.
 */
export async function pictureFromAddress(
  address: string,
  t: Translate,
  deps: PictureDeps,
): Promise<string | null> {
  try {
    const answer = await deps.fetch(address.trim());
    if (!answer.ok) throw new Error(`HTTP ${answer.status}`);
    const blob = await answer.blob();
    const file = new File([blob], "image", { type: blob.type });
    if (validateImageFile(file, PICTURE_MAX_MB)) throw new Error("not a picture");
    return await compressed(file, t, deps);
  } catch {
    deps.alert(failedText(t));
    return null;
  }
}
