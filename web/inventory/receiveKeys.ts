// The receive form's keyboard: what a key in a line's field does, and where the focus lands.
// Pure, so the keys can be checked without a screen.

export type LineField = "qty" | "cost";
export type LineKeyAction =
  | { kind: "focus"; field: LineField | "quick"; step: -1 | 0 | 1 }
  | { kind: "remove" }
  | { kind: "useLast" }
  | null;

export interface KeyPress {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

export function lineKeyAction(field: LineField, e: KeyPress): LineKeyAction {
  const mod = e.ctrlKey || e.metaKey;
  if (mod && (e.key === "Delete" || e.key === "Backspace")) return { kind: "remove" };
  if (mod) return null;
  // Alt+L arrives as another character on some layouts; the physical key still says L.
  if (field === "cost" && e.altKey && (e.code === "KeyL" || e.key.toLowerCase() === "l"))
    return { kind: "useLast" };
  if (e.altKey) return null;
  if (e.key === "Enter")
    return field === "qty"
      ? { kind: "focus", field: "cost", step: 0 }
      : { kind: "focus", field: "quick", step: 0 };
  if (e.key === "ArrowDown") return { kind: "focus", field, step: 1 };
  if (e.key === "ArrowUp") return { kind: "focus", field, step: -1 };
  return null;
}

/** The line whose quantity takes the focus after one at `index` was removed; -1: the quick add. */
export function focusAfterRemoval(index: number, linesLeft: number): number {
  if (linesLeft <= 0) return -1;
  return Math.min(index, linesLeft - 1);
}

/** Whether "/" belongs to what has the focus (a text field) rather than to the page. */
export function typingTarget(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag === "INPUT") {
    const type = (el as HTMLInputElement).type;
    return !["button", "checkbox", "radio", "submit", "reset", "range", "color"].includes(type);
  }
  return (el as HTMLElement).isContentEditable;
}
