import { useSettingsStore } from "../../settings/useSettingsStore";
import { useUserStore } from "../../shell/access/userStore";
import type { Translate } from "../../i18n/translation";
import type { ToastOptions } from "../../shell/providers/toast";
import { listedOrder, useOrdersStore } from "../orders/useOrdersStore";
import { ordersApi } from "../orders/ordersApi";
import type { Order } from "../orders/orderTypes";
import { receiptPrintsApi } from "./receiptPrintsApi";

/** One receipt through the print pipeline and what became of it. */
export interface SmartPrintJob {
  kind: "receipt";
  order: Order;
  cashierName: string;
  /** 2 and above print the pipeline's duplicate mark. */
  duplicateOrdinal?: number;
}
export interface SmartPrintResult {
  ok: boolean;
  reason?: string;
  path?: string;
}
export type SmartPrint = (job: SmartPrintJob) => Promise<SmartPrintResult>;

// The print pipeline registers its smart print here when it loads.
let smartPrint: SmartPrint | null = null;

export function setSmartPrint(print: SmartPrint | null): void {
  smartPrint = print;
}

export const COPY_GAP_MS = 800;

export interface CountedPrintOptions {
  mode?: "reprint" | "original";
  copies?: number;
  cashierName?: string;
}

export interface CountedPrintResult {
  ok: boolean;
  ordinal: number;
  copies: number;
  reason?: string;
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Prints an order's receipt, enforces the reprint right and keeps the order's print count.
 * Never raises: the result, the toasts and the log row say what happened.
 */
export async function printReceiptCounted(
  order: Order,
  t: Translate,
  toast: (options: ToastOptions) => unknown,
  options: CountedPrintOptions = {},
): Promise<CountedPrintResult> {
  const mode = options.mode ?? "reprint";
  if (!order?.id) {
    console.warn("[Reprint] refused: order has no id");
    return { ok: false, ordinal: 0, copies: 0, reason: "no-order-id" };
  }
  let lastCount = order.printCount ?? 0;
  if (mode === "reprint") {
    try {
      lastCount = await ordersApi.getPrintCount(order.id);
    } catch (error) {
      console.warn("[Reprint] could not re-fetch print_count; using local snapshot:", error);
    }
  }
  const ordinal = lastCount + 1;

  if (mode === "reprint") {
    const right = ordinal === 1 ? "orders.print" : "sales.receipt.reprint";
    if (!useUserStore.getState().hasPermission(right)) {
      toast({
        title: t("common.access_denied", "Access Denied"),
        description:
          ordinal === 1
            ? t("no_permission_print_order", "You do not have permission to print orders.")
            : t("print.reprint.no_permission", "You do not have permission to reprint receipts."),
        variant: "destructive",
      });
      return { ok: false, ordinal: 0, copies: 0, reason: "no-permission" };
    }
  }

  const copies = Math.max(1, options.copies ?? useSettingsStore.getState().printerCopies ?? 1);
  const cashierName = options.cashierName || order.waiterName || "";
  let printed = 0;
  let last: SmartPrintResult | null = null;
  for (let copy = 0; copy < copies; copy++) {
    if (copy > 0) await pause(COPY_GAP_MS);
    try {
      if (!smartPrint) throw new Error("no print pipeline");
      last = await smartPrint({
        kind: "receipt",
        order,
        cashierName,
        ...(mode === "reprint" ? { duplicateOrdinal: ordinal } : {}),
      });
      if (last.ok) printed += 1;
    } catch (error) {
      console.warn("[Reprint] copy failed:", error);
      last = null;
    }
  }

  const ok = printed > 0;
  await receiptPrintsApi.log({
    orderId: order.id,
    orderNumber: order.orderNumber ?? "",
    ordinal,
    copies,
    ok,
    reason: ok ? "" : last?.reason || "transport-failed",
    path: last?.path || "none",
    itemCount: order.items?.length ?? 0,
    total: order.total ?? 0,
  });

  if (!ok) {
    if (mode === "reprint") {
      toast({
        title: t("print_failed", "Print Failed"),
        description: t("print.reprint.failed", "Reprint failed — nothing was printed."),
        variant: "destructive",
      });
    }
    return { ok: false, ordinal: 0, copies, reason: "print-failed" };
  }

  try {
    const stored = await ordersApi.raisePrintCount(order.id);
    useOrdersStore.setState((s) => ({
      orders: s.orders.map((o) => (o.id === stored.id ? listedOrder(stored) : o)),
    }));
  } catch (error) {
    console.warn(
      "[Reprint] print_count increment failed — the next reprint may repeat this ordinal:",
      error,
    );
  }
  return { ok: true, ordinal, copies };
}
