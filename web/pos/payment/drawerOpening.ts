// Opening the cash drawer by hand: the reasons offered, the PIN entry and the pulse itself.
import { loadCashDrawerManager, type DrawerOpenOptions } from "../../settings/deviceManagers";
import { messageOf } from "../../shell/errorMessage";

/** The preset reasons; what is stored is always the English text, whatever the language. */
export const DRAWER_REASONS = [
  { code: "cash_drop", key: "drawer_reason_cash_drop", english: "Cash Drop" },
  { code: "cash_count", key: "drawer_reason_cash_count", english: "Cash Count" },
  { code: "change_needed", key: "drawer_reason_change_needed", english: "Change Needed" },
  { code: "manual_access", key: "drawer_reason_manual_access", english: "Manual Access" },
] as const;

export const CUSTOM_REASON = "custom";
export const PIN_MAX = 8;
export const PIN_MIN = 4;

/** The reason sent: a preset's English text, the trimmed custom text, or empty. */
export function drawerReason(code: string | null, custom: string): string {
  if (code === CUSTOM_REASON) return custom.trim();
  return DRAWER_REASONS.find((r) => r.code === code)?.english ?? "";
}

export const reasonMet = (required: boolean, code: string | null, custom: string) =>
  !required || drawerReason(code, custom) !== "";

/** The PIN after one keypad key: digits up to eight, "backspace" drops the last. */
export function pinAfter(pin: string, key: string): string {
  if (key === "backspace") return pin.slice(0, -1);
  if (!/^\d$/.test(key) || pin.length >= PIN_MAX) return pin;
  return pin + key;
}

/** The register named in the log: the first active one, else the first; null when none. */
export function drawerRegisterName(
  registers: readonly { name: string; status?: string }[],
): string | null {
  return (registers.find((r) => r.status === "active") ?? registers[0])?.name || null;
}

/** The generic failure followed by the hardware's own words, unless they say nothing more. */
export function drawerFailureText(generic: string, message: string): string {
  return message && message !== generic ? `${generic} — ${message}` : generic;
}

/**
 * Sends the pulse and fails when nothing was sent: a manager that is not loaded, switched off
 * in its configuration or disconnected answers without opening anything, and a cashier told
 * "opened" would leave a closed drawer believed open.
 */
export async function pulseDrawer(options: DrawerOpenOptions, notReady: string): Promise<void> {
  const manager = await loadCashDrawerManager();
  if (!manager || manager.getStatus() === "disconnected") throw new Error(notReady);
  const before = manager.getLastOpenEvent();
  try {
    await manager.open(options);
  } catch (error) {
    throw new Error(messageOf(error, ""));
  }
  const after = manager.getLastOpenEvent();
  if (!after || after === before || !after.success) throw new Error(notReady);
}

/** Seconds a locked-out PIN must wait, from the route's answer; 0 when it names none. */
export function retryAfterOf(error: unknown): number {
  const e = error as {
    response?: { retryAfterSeconds?: unknown };
    data?: { retryAfterSeconds?: unknown };
  };
  const seconds = Number(e?.response?.retryAfterSeconds ?? e?.data?.retryAfterSeconds);
  return Number.isFinite(seconds) && seconds > 0 ? Math.ceil(seconds) : 0;
}
