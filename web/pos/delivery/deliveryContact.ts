// The delivery contact dialog's rules: what the phone field keeps, what its status line says,
// what Enter and Escape do on each step and which way a step slides.
import { MIN_DELIVERY_PHONE_DIGITS, normalizePhone, phonesMatch } from "../state/guestContact";

export type ContactStep = "phone" | "address" | "name";
export const CONTACT_STEPS: readonly ContactStep[] = ["phone", "address", "name"];

/** Phone lookups start from this many digits. */
export const LOOKUP_MIN_DIGITS = 6;
export const LOOKUP_DELAY_MS = 200;
export const FOCUS_DELAY_MS = 90;
export const SLIDE_PX = 36;
export const SLIDE_MS = 180;

/** Digits only, with one leading "+" when the typed text starts with one. */
export function typedPhone(text: string): string {
  const digits = text.replace(/\D/g, "");
  return text.trimStart().startsWith("+") ? `+${digits}` : digits;
}

/** The keypad's keys: a digit appends, "+" prefixes one when absent, delete takes the last. */
export function pressPhoneKey(phone: string, key: string): string {
  if (key === "delete") return phone.slice(0, -1);
  if (key === "+") return phone.startsWith("+") ? phone : `+${phone}`;
  return /^\d$/.test(key) ? phone + key : phone;
}

export const phoneValid = (phone: string) =>
  normalizePhone(phone).length >= MIN_DELIVERY_PHONE_DIGITS;

export function phoneStatus(phone: string): "hint" | "valid" | "too_short" {
  const digits = normalizePhone(phone).length;
  if (digits === 0) return "hint";
  return digits >= MIN_DELIVERY_PHONE_DIGITS ? "valid" : "too_short";
}

/** The first customer still active whose phone is this one. */
export function matchingCustomer<C extends { phone?: unknown; status?: unknown }>(
  phone: string,
  customers: readonly C[],
): C | null {
  if (normalizePhone(phone).length < LOOKUP_MIN_DIGITS) return null;
  return customers.find((c) => c.status !== "inactive" && phonesMatch(phone, c.phone)) ?? null;
}

export type ContactAction =
  | "to_address"
  | "to_name"
  | "to_phone"
  | "skip"
  | "finish_with_name"
  | "finish_without_name"
  | null;

/**
 * Enter continues where the step may go on; Escape does the step's way out (skip, on to the
 * name, finish without it): it never simply closes, which would drop the delivery.
 */
export function contactKeyAction(
  step: ContactStep,
  key: string,
  state: { phone: string; address: string },
): ContactAction {
  if (key === "Enter") {
    if (step === "phone") return phoneValid(state.phone) ? "to_address" : null;
    if (step === "address") return state.address.trim() ? "to_name" : null;
    return "finish_with_name";
  }
  if (key === "Escape") {
    if (step === "phone") return "skip";
    if (step === "address") return "to_name";
    return "finish_without_name";
  }
  return null;
}

/**
 * Where a new step starts its slide, in px: forward comes in from the end side, back from the
 * start side (mirrored right to left); nothing moves when the system asks for less motion.
 */
export function slideFrom(forward: boolean, rtl: boolean, reducedMotion: boolean): number {
  if (reducedMotion) return 0;
  const px = forward ? SLIDE_PX : -SLIDE_PX;
  return rtl ? -px : px;
}
