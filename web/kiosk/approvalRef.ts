// The reference a kiosk ticket's QR code carries: the kiosk order's record id behind a prefix the
// till's scan listener recognises.
const PREFIX = "KIOSK:";

export function buildKioskApprovalRef(id: string): string {
  return PREFIX + id;
}

/** The kiosk order reference in scanned text, or null when the text is not one. */
export function parseKioskApprovalRef(text: string | null | undefined): string | null {
  if (!text) return null;
  const trimmed = text.trim();
  if (trimmed.slice(0, PREFIX.length).toUpperCase() !== PREFIX) return null;
  const rest = trimmed.slice(PREFIX.length).trim();
  return rest || null;
}
