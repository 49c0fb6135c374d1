// The retail till's keys: the first entry whose key and Ctrl state match a press wins.
export type TillAction =
  | "resolve"
  | "line_up"
  | "line_down"
  | "set_qty"
  | "void_line"
  | "price_override"
  | "line_discount"
  | "cart_discount"
  | "suspend"
  | "resume"
  | "pay"
  | "palette"
  | "reprint"
  | "drawer"
  | "clear";

export interface TillShortcut {
  action: TillAction;
  key: string;
  ctrl?: boolean;
  label: string;
  permission?: string;
}

export const TILL_SHORTCUTS: readonly TillShortcut[] = [
  { action: "resolve", key: "Enter", label: "Add" },
  { action: "line_up", key: "ArrowUp", label: "Up" },
  { action: "line_down", key: "ArrowDown", label: "Down" },
  { action: "set_qty", key: "F2", label: "Qty" },
  { action: "void_line", key: "Delete", label: "Void" },
  { action: "price_override", key: "F4", label: "Price", permission: "erp.pos.price_override" },
  { action: "line_discount", key: "F6", label: "Line disc.", permission: "erp.pos.discount" },
  { action: "cart_discount", key: "F7", label: "Discount", permission: "erp.pos.discount" },
  { action: "suspend", key: "F8", label: "Hold", permission: "erp.pos.suspend" },
  { action: "resume", key: "F9", label: "Resume", permission: "erp.pos.suspend" },
  { action: "pay", key: "F10", label: "Pay" },
  { action: "pay", key: "Enter", ctrl: true, label: "Pay" },
  { action: "palette", key: "k", ctrl: true, label: "Commands" },
  { action: "reprint", key: "p", ctrl: true, label: "Reprint", permission: "erp.pos.reprint" },
  { action: "drawer", key: "d", ctrl: true, label: "Drawer" },
  { action: "clear", key: "Escape", label: "Clear" },
];

/** Actions the till declares but leaves to the browser. */
export const INERT_ACTIONS: ReadonlySet<TillAction> = new Set([
  "resolve",
  "line_discount",
  "palette",
  "reprint",
  "drawer",
]);

export function matchShortcut(event: {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}): TillShortcut | undefined {
  if (event.shiftKey) return undefined;
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  return TILL_SHORTCUTS.find(
    (s) => (s.key.length === 1 ? s.key.toLowerCase() : s.key) === key && !!s.ctrl === ctrl,
  );
}

/** "Ctrl+Enter", "F2", "Ctrl+K". */
export function shortcutText(s: TillShortcut): string {
  const key = s.key.length === 1 ? s.key.toUpperCase() : s.key;
  return s.ctrl ? `Ctrl+${key}` : key;
}
