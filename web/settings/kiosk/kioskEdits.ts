import { randomId } from "../../shell/clientId";
import type { AttractSlide, KioskSettings } from "../settingsDefaults";

export type AttractMode = KioskSettings["attractMode"];

export const KIOSK_LANGUAGES = ["en", "fr", "ar", "cn", "es"] as const;
export const KIOSK_ORDER_TYPES = ["dine-in", "takeaway", "delivery"] as const;

/**
 * A kiosk number field's stored value: the whole number at the start of its text, sign
 * included; no number, or 0, stores the member's default. Out-of-range values stay as typed:
 * the kiosk itself bounds what it shows.
 */
export function kioskNumber(text: string, fallback: number): number {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

/** Checking appends the code at the end, unchecking removes it; a missing list starts empty. */
export function toggleCode(
  list: readonly string[] | undefined,
  code: string,
  on: boolean,
): string[] {
  const rest = (list ?? []).filter((c) => c !== code);
  return on ? [...rest, code] : rest;
}

/** "dine-in" → "Dine In". */
export const orderTypeLabel = (code: string) =>
  code
    .split("-")
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1))
    .join(" ");

/**
 * The slideshow with `patch` applied; a missing slideshow starts from no slides, the logo on
 * and 10 seconds a slide, so the whole object is always written.
 */
export function attractWith(current: AttractMode | undefined, patch: Partial<AttractMode>) {
  const base: AttractMode = current ?? { showLogo: true, interval: 10, slides: [] };
  return { ...base, slides: base.slides ?? [], ...patch } as AttractMode;
}

export function slideInterval(current: AttractMode | undefined): number {
  return current?.interval || 10;
}

export function newSlide(id: string = randomId()): AttractSlide {
  return { id, imageUrl: "", taglines: {} };
}

export function updateSlide(
  slides: readonly AttractSlide[],
  id: string,
  patch: Partial<AttractSlide>,
): AttractSlide[] {
  return slides.map((s) => (s.id === id ? { ...s, ...patch } : s));
}

/** The tagline fields shown: one per allowed language, all five when the list is missing. */
export const taglineCodes = (allowed: readonly string[] | undefined) =>
  allowed === undefined ? [...KIOSK_LANGUAGES] : [...allowed];

/**
 * The printer change: "System Default" (null) clears the name, which no JSON copy then holds,
 * so the configuration has no printer name at all.
 */
export function printerChange(name: string | null): Pick<KioskSettings, "printerName"> {
  return { printerName: name || undefined };
}
