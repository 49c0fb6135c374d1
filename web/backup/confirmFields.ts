import { relaunch } from "../shell/bridge";

export const PIN_MAX_DIGITS = 8;
export const PIN_MIN_DIGITS = 4;

/** What a security PIN field keeps of what was typed: digits only, at most eight. */
export function pinInput(typed: string): string {
  return typed.replace(/\D/g, "").slice(0, PIN_MAX_DIGITS);
}

export function pinReady(pin: string): boolean {
  return pin.trim().length >= PIN_MIN_DIGITS;
}

/** A typed confirmation word counts in any letter case and with blanks around it. */
export function confirms(typed: string, word: string): boolean {
  return typed.trim().toUpperCase() === word;
}

/**
 * Restarts the application after `delayMs` so that restored data is loaded afresh; when the host
 * refuses (or the page runs outside it) the page reloads itself instead.
 */
export function restartAfter(delayMs: number): ReturnType<typeof setTimeout> {
  return setTimeout(() => {
    relaunch().catch(() => window.location.reload());
  }, delayMs);
}
