// A record id in the data server's own form (15 characters of a-z and 0-9), made on the page so
// that a write can be retried under the same id and find the record its first attempt created.

const ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
export const PB_RECORD_ID_LENGTH = 15;

export function genPbRecordId(): string {
  const bytes = new Uint8Array(PB_RECORD_ID_LENGTH);
  globalThis.crypto.getRandomValues(bytes);
  // 252 is the largest multiple of 36 below 256: bytes above it are drawn again, so every
  // character is equally likely.
  let id = "";
  while (id.length < PB_RECORD_ID_LENGTH) {
    for (const byte of bytes) {
      if (byte < 252 && id.length < PB_RECORD_ID_LENGTH) id += ALPHABET[byte % 36];
    }
    if (id.length < PB_RECORD_ID_LENGTH) globalThis.crypto.getRandomValues(bytes);
  }
  return id;
}
