// What the stock pages share: range bounds, movement labels and the error toast.
import { endOfDay, startOfDay } from "date-fns";
import { messageOf } from "../shell/errorMessage";
import type { Translate } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import type { DateRange } from "../format/dateRanges";
import type { StockMovement } from "./inventoryRecords";

/** The local midnight that begins the day of `date`, as ISO text. */
export const dayStart = (date: Date): string => startOfDay(date).toISOString();

/** The start of the first day and the end of the last (the first when none), as ISO text. */
export function rangeBounds(range: DateRange | undefined): { from: string; to: string } | null {
  if (!range?.from) return null;
  return {
    from: dayStart(range.from),
    to: endOfDay(range.to ?? range.from).toISOString(),
  };
}

export function movementLabel(t: Translate, type: StockMovement["type"]): string {
  if (type === "receive") return t("inventory.nav.receive", "Receive Stock");
  if (type === "consume") return t("inventory.dash.consumption", "Consumption");
  if (type === "waste") return t("inventory.nav.waste", "Waste");
  return t("inventory.adjust.title", "Adjust Stock");
}

export function showError(t: Translate, error: unknown): void {
  toastError(t("common.error", "Error"), messageOf(error));
}

/**
 * A dialog's write: once the store has it, the `saved` toast and `done` (the dialog closes); a
 * refusal is shown and the dialog keeps what was typed.
 */
export async function saveWithToast(
  t: Translate,
  write: () => Promise<unknown>,
  saved: string,
  done: () => void,
): Promise<void> {
  try {
    await write();
    toast({ title: saved });
    done();
  } catch (error) {
    showError(t, error);
  }
}

/** The quantity as the lists show it: "-" for out, "+" for in, then the unit. */
export function signedQty(m: Pick<StockMovement, "qty" | "direction">, unit: string): string {
  return `${m.direction === "out" ? "-" : "+"}${m.qty}${unit ? " " + unit : ""}`;
}

/** What a stale page is told; it reloads and keeps what was typed. */
export function showStockChanged(t: Translate): void {
  toastError(
    t("common.error", "Error"),
    t("inventory.adjust.stock_changed", "Stock changed on another terminal — check and try again."),
  );
}

/** The stale-stock answer of the correction and count routes. */
export function isStockChanged(error: unknown): boolean {
  const e = error as { status?: number; response?: { data?: { code?: string } } };
  return e?.status === 409 && e.response?.data?.code === "stock_changed";
}
