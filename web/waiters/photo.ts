// The photos waiters and drivers carry: the kinds and size the data server takes.
export const PHOTO_TYPES = ["image/jpeg", "image/png", "image/webp", "image/gif"];
export const PHOTO_MAX_BYTES = 5 * 1024 * 1024;

/** Why a chosen file cannot be a photo, or nothing when it can. */
export function photoProblem(file: Blob): "type" | "size" | undefined {
  if (!PHOTO_TYPES.includes(file.type)) return "type";
  if (file.size > PHOTO_MAX_BYTES) return "size";
  return undefined;
}
