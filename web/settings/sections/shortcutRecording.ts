import type { KeyPress } from "../hotkeys";
import type { ShortcutBinding } from "../settingsDefaults";

/** The actions in the order the shortcuts tab lists them, with their English labels. */
export const SHORTCUT_ACTIONS: readonly [string, string][] = [
  ["open_pos", "Open POS"],
  ["open_orders", "Open Orders"],
  ["open_dashboard", "Open Dashboard"],
  ["open_tables", "Open Tables"],
  ["open_more", "Open More Menu / Close"],
  ["open_settings", "Open Settings"],
  ["open_reports", "Open Reports"],
  ["open_cash", "Open Cash Management"],
  ["open_expenses", "Open Expenses"],
  ["open_staff", "Open Staff Management"],
  ["open_customers", "Open Customers"],
];

const MODIFIER_KEYS = new Set(["Control", "Alt", "Shift", "Meta"]);

/** The binding a key press records, or null for a modifier pressed alone (recording goes on). */
export function bindingFromPress(press: KeyPress): ShortcutBinding | null {
  if (MODIFIER_KEYS.has(press.key)) return null;
  return {
    key: press.key,
    ctrl: press.ctrlKey || press.metaKey,
    alt: press.altKey,
    shift: press.shiftKey,
  };
}

/** "Ctrl + Alt + Shift + KEY", with the modifier and space words given. */
export function bindingLabel(
  binding: ShortcutBinding | undefined,
  words: { ctrl: string; alt: string; shift: string; space: string },
): string {
  if (!binding) return "";
  const parts: string[] = [];
  if (binding.ctrl) parts.push(words.ctrl);
  if (binding.alt) parts.push(words.alt);
  if (binding.shift) parts.push(words.shift);
  parts.push(binding.key === " " ? words.space : binding.key.toUpperCase());
  return parts.join(" + ");
}
