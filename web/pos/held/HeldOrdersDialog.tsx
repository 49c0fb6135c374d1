import {
  Bike,
  Globe,
  Inbox,
  ShoppingBag,
  Tablet,
  Trash2,
  UtensilsCrossed,
  type LucideIcon,
} from "lucide-react";
import { useMemo, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { usePermission } from "../../shell/access/usePermission";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Spinner,
  Tooltip,
  afterNextPaint,
} from "../../ui";
import { setPaymentOpen } from "../checkout/checkout";
import { HeldOrdersList } from "./HeldOrdersList";
import {
  HELD_KINDS,
  deleteRefusal,
  deletableEmpty,
  heldOrdersOf,
  payAllCandidates,
  sumHeld,
  type HeldKind,
} from "./heldOrders";
import { ordersApi } from "../orders/ordersApi";
import type { Order } from "../orders/orderTypes";
import { PayAllDialog } from "./PayAllDialog";
import { printReceiptCounted } from "../payment/printReceiptCounted";
import type { TillDialogProps } from "../core/tillSlotTypes";
import { useTillGuard } from "../core/tillRights";
import { useOrdersStore } from "../orders/useOrdersStore";
import { usePosStore } from "../state/usePosStore";

const TABS: Record<HeldKind, [icon: LucideIcon, key: string, english: string]> = {
  "dine-in": [UtensilsCrossed, "dine_in", "Dine In"],
  takeaway: [ShoppingBag, "takeaway", "Takeaway"],
  delivery: [Bike, "delivery", "Delivery"],
  kiosk: [Tablet, "kiosk", "Kiosk"],
  online: [Globe, "online", "Online"],
  empty: [Inbox, "empty_orders", "Empty Orders"],
};
const PAY_NOW_DELAY_MS = 100;

// The tab last looked at, for as long as the program runs.
let lastTab: HeldKind = "dine-in";

/**
 * Held orders by kind: restored, paid, printed, deleted when empty, or all paid at once. Mounted
 * only while open: closed, the till's saves and other terminals' orders wake none of it.
 */
export function HeldOrdersDialog({ open, onOpenChange }: TillDialogProps) {
  return open ? <HeldOrders onOpenChange={onOpenChange} /> : null;
}

function HeldOrders({ onOpenChange }: Pick<TillDialogProps, "onOpenChange">) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const { allowed } = useTillGuard();
  const { pending, liveOrderId } = usePosStore(
    useShallow((s) => ({ pending: s.pendingOrders, liveOrderId: s.liveOrderId })),
  );
  const [tab, setTab] = useState<HeldKind>(lastTab);
  const [printing, setPrinting] = useState<string | null>(null);
  const [confirmEmpty, setConfirmEmpty] = useState(false);
  const [deletingEmpty, setDeletingEmpty] = useState(false);
  const [payAll, setPayAll] = useState<Order[] | null>(null);
  const byKind = useMemo(() => heldOrdersOf(pending, liveOrderId), [pending, liveOrderId]);
  const shown = byKind[tab];
  const candidates = useMemo(() => payAllCandidates(byKind), [byKind]);
  const choose = (next: HeldKind) => {
    lastTab = next;
    setTab(next);
  };
  const print = async (order: Order) => {
    if (printing) return;
    setPrinting(order.id);
    try {
      await printReceiptCounted(order, t, toast);
    } catch (error) {
      console.error("[POS] Held order print failed:", error);
    } finally {
      setPrinting(null);
    }
  };
  const deleteAndFree = async (order: Order) => {
    try {
      await ordersApi.deleteEmpty(order.id);
      useOrdersStore.setState((s) => ({ orders: s.orders.filter((o) => o.id !== order.id) }));
      // The server freed the table in the same write; the plan follows without a second one.
      usePosStore.setState((s) => ({
        pendingOrders: s.pendingOrders.filter((o) => o.id !== order.id),
        ...(order.tableId
          ? { tableStatuses: { ...s.tableStatuses, [order.tableId]: "available" as const } }
          : {}),
      }));
      toast({
        title: t("order_deleted", "Order Deleted"),
        description: t("order_deleted_msg", "Empty order removed and table freed."),
      });
    } catch (error) {
      console.error("[POS] Delete & Free failed:", error);
      toastError(t("error", "Error"), deleteRefusal(error, t));
      void usePosStore.getState().syncPendingOrders();
    }
  };
  const restore = (order: Order) => {
    usePosStore.getState().restoreHeldOrder(order.id);
    onOpenChange(false);
  };
  const payNow = (order: Order) => {
    if (!allowed("pos_select_payment")) return;
    restore(order);
    setTimeout(() => setPaymentOpen(true), PAY_NOW_DELAY_MS);
  };
  const deleteEmpty = async () => {
    setDeletingEmpty(true);
    try {
      const count = await ordersApi.deleteEmptyHeld(liveOrderId);
      await usePosStore.getState().syncPendingOrders();
      setConfirmEmpty(false);
      toast({
        title: t("empty_orders_deleted", "Empty Orders Deleted"),
        description: t("empty_orders_deleted_msg", "{{count}} empty held order(s) removed.", {
          count,
        }),
      });
    } catch (error) {
      console.error("[POS] Delete empty held orders failed:", error);
      toastError(
        t("error", "Error"),
        t("empty_orders_delete_failed", "Could not delete empty held orders."),
      );
    } finally {
      setDeletingEmpty(false);
    }
  };

  const label = (kind: HeldKind) => t(TABS[kind][1], TABS[kind][2]);
  // What the delete takes, so the count is what goes.
  const emptyCount = byKind.empty.filter(deletableEmpty).length;

  return (
    <>
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent
          size="lg"
          data-testid="held-orders"
          className="max-sm:max-h-screen"
          scrollLock={false}
          styleInFrame
          // The first focusable is a tab with a hint: focused on opening, its hint would take the
          // first Escape, and the list would stay open. So the panel itself takes the focus, once
          // its first frame is drawn: a focus now would force a style pass of the fresh dialog.
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            const panel = event.currentTarget as HTMLElement | null;
            afterNextPaint(() => {
              if (panel?.isConnected && !panel.contains(document.activeElement)) panel.focus();
            });
          }}
        >
          <DialogHeader>
            <DialogTitle>{t("held_orders", "Held Orders")}</DialogTitle>
            <DialogDescription className="sr-only">{label(tab)}</DialogDescription>
          </DialogHeader>
          <div role="tablist" className="flex flex-wrap gap-2">
            {HELD_KINDS.map((kind) => {
              const [Icon] = TABS[kind];
              const count = byKind[kind].length;
              return (
                <Tooltip key={kind} content={label(kind)}>
                  <Button
                    role="tab"
                    aria-selected={kind === tab}
                    aria-label={label(kind)}
                    size="icon"
                    variant={kind === tab ? "default" : "outline"}
                    className="relative"
                    onClick={() => choose(kind)}
                    data-testid={`held-tab-${kind}`}
                  >
                    <Icon className="size-4" aria-hidden="true" />
                    {count > 0 && (
                      <span className="absolute -end-1.5 -top-1.5 min-w-5 rounded-full bg-destructive px-1 text-[10px] font-bold text-destructive-foreground">
                        {count}
                      </span>
                    )}
                  </Button>
                </Tooltip>
              );
            })}
          </div>
          <HeldOrdersList
            key={tab}
            orders={shown}
            emptyTab={tab === "empty"}
            empty={t("no_held_orders", "No held orders")}
            printing={printing}
            onPrint={print}
            onDelete={deleteAndFree}
            onPayNow={payNow}
            onRestore={restore}
          />
          <DialogFooter className="items-center sm:justify-between">
            <span className="text-sm text-muted-foreground" data-testid="held-footer">
              {`${shown.length} · ${label(tab)} · `}
              <Num>{fmt(sumHeld(shown))}</Num>
            </span>
            <div className="flex gap-2">
              {tab === "empty" && emptyCount > 0 && check("orders.delete_empty_held") && (
                <Button
                  variant="destructive"
                  onClick={() => setConfirmEmpty(true)}
                  data-testid="held-delete-empty"
                >
                  <Trash2 className="size-4" aria-hidden="true" />
                  {`${t("delete_empty_orders", "Delete Empty Orders")} (${emptyCount})`}
                </Button>
              )}
              {candidates.length > 0 && (
                <Button onClick={() => setPayAll([...candidates])} data-testid="held-pay-all">
                  {t("pay_all_now", "Pay All Now")}
                </Button>
              )}
            </div>
          </DialogFooter>
        </DialogContent>
      </Dialog>

      <Dialog open={confirmEmpty} onOpenChange={(next) => !deletingEmpty && setConfirmEmpty(next)}>
        <DialogContent size="sm" hideClose={deletingEmpty} data-testid="held-delete-empty-confirm">
          <DialogHeader>
            <DialogTitle>{t("delete_empty_orders", "Delete Empty Orders")}</DialogTitle>
            <DialogDescription>
              {t(
                "delete_empty_orders_explain",
                "Only held orders with ZERO line items will be deleted. Orders containing any product are never affected, and completed, cancelled, paid, or archived orders are preserved.",
              )}
            </DialogDescription>
          </DialogHeader>
          <p className="text-sm font-semibold">
            {t("delete_empty_orders_count", "Orders to remove: {{count}}", { count: emptyCount })}
          </p>
          <DialogFooter>
            <Button
              variant="outline"
              disabled={deletingEmpty}
              onClick={() => setConfirmEmpty(false)}
            >
              {t("cancel", "Cancel")}
            </Button>
            <Button
              variant="destructive"
              disabled={deletingEmpty || emptyCount === 0}
              onClick={() => void deleteEmpty()}
              data-testid="held-delete-empty-run"
            >
              {deletingEmpty && <Spinner size="sm" />}
              {deletingEmpty ? t("deleting", "Deleting…") : t("delete", "Delete")}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>

      <PayAllDialog
        orders={payAll}
        onClose={(done) => {
          setPayAll(null);
          if (done) onOpenChange(false);
        }}
      />
    </>
  );
}
