import type { ShortcutBinding, Shortcuts } from "./settingsDefaults";

/** Where each navigating action leads; `open_more` opens the More menu instead. */
export const SHORTCUT_ROUTES: Readonly<Record<string, string>> = {
  open_pos: "/pos",
  open_orders: "/orders",
  open_dashboard: "/dashboard",
  open_tables: "/tables",
  open_settings: "/settings/pos",
  open_reports: "/reports",
  open_cash: "/cash-management",
  open_expenses: "/expenses",
  open_staff: "/staff",
  open_customers: "/customers",
};

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** The key, ignoring case, and the modifiers (Ctrl or Command as one; an absent flag is off). */
export function bindingMatches(binding: ShortcutBinding, press: KeyPress): boolean {
  if (typeof binding?.key !== "string" || binding.key.toLowerCase() !== press.key.toLowerCase())
    return false;
  return (
    Boolean(binding.ctrl) === (press.ctrlKey || press.metaKey) &&
    Boolean(binding.alt) === press.altKey &&
    Boolean(binding.shift) === press.shiftKey
  );
}

/** The first action, in stored order, bound to the press. */
export function matchShortcut(shortcuts: Shortcuts, press: KeyPress): string | null {
  for (const [action, binding] of Object.entries(shortcuts ?? {}))
    if (bindingMatches(binding, press)) return action;
  return null;
}

export function isTypingTarget(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== "string") return false;
  return el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.isContentEditable;
}
