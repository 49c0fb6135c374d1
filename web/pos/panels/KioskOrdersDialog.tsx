import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { orderTypeKey } from "../../kds/kdsBoard";
import { toast, toastError } from "../../shell/providers/toast";
import { Badge, Button, FormDialog, SearchInput, Tabs, TabsList, TabsTrigger } from "../../ui";
import { Num, useCurrency, useFormatters } from "../../format";
import { DayFilterBar, todayFilter, uniqueById, type DayFilter } from "./DateTimeFilter";
import { dayWindow, inWindow } from "../orders/dayWindow";
import { approveKioskOrder } from "./kioskApproval";
import { kioskOrdersApi, type KioskOrder } from "../state/kioskOrdersApi";
import { getDisplayOrderNumber } from "../orders/orderNumbers";
import type { KioskOrdersDialogProps } from "../core/tillSlotTypes";
import { useOrdersStore } from "../orders/useOrdersStore";
import { usePosStore } from "../state/usePosStore";
import { OrderNumber } from "../../format/bidi";

type Tab = "pending" | "approved";

/** What the guest chose beside the product: the variant (whose price the line is), add-ons, note. */
function LineDetails({ line }: { line: KioskOrder["items"][number] }) {
  const { t } = useTranslation();
  const addons = line.selectedAddons ?? [];
  if (!line.selectedVariant?.name && addons.length === 0 && !line.note) return null;
  return (
    <span className="flex flex-col ps-4 text-xs text-muted-foreground">
      {line.selectedVariant?.name && (
        <span>
          {t("orders.view.variant", "Variant: ")}
          {line.selectedVariant.name}
        </span>
      )}
      {addons.map((addon, i) => (
        <span key={i}>
          {t("orders.view.addon", "Add-on: ")}
          {addon.name}
        </span>
      ))}
      {line.note && <span>{`${t("note_label", "Note")}: ${line.note}`}</span>}
    </span>
  );
}

/** Orders placed at the kiosk: approved into the till's list, optionally into the kitchen. */
export function KioskOrdersDialog({ open, onOpenChange, focusOrderId }: KioskOrdersDialogProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatTime } = useFormatters();
  const kioskOrders = usePosStore((s) => s.kioskOrders);
  const tillOrders = useOrdersStore((s) => s.orders);
  const [tab, setTab] = useState<Tab>("pending");
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<DayFilter>(todayFilter);
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const [outlined, setOutlined] = useState<string | null>(null);
  const rows = useRef(new Map<string, HTMLLIElement>());
  const window_ = useMemo(
    () => dayWindow(filter.date, filter.from || undefined, filter.to || undefined),
    [filter],
  );

  useEffect(() => {
    if (open) void usePosStore.getState().syncKioskOrders(window_);
  }, [open, window_]);
  useEffect(() => {
    if (open) return;
    setFilter(todayFilter());
    setOutlined(null);
  }, [open]);

  const all = uniqueById(kioskOrders);
  const focused = focusOrderId ? all.find((o) => o.id === focusOrderId) : undefined;
  useEffect(() => {
    if (!open || !focused) return;
    setTab(focused.status === "approved" ? "approved" : "pending");
    setSearch("");
    setOutlined(focused.id);
    const scroll = window.setTimeout(
      () => rows.current.get(focused.id)?.scrollIntoView({ behavior: "smooth", block: "center" }),
      80,
    );
    const drop = window.setTimeout(() => setOutlined(null), 3000);
    return () => {
      window.clearTimeout(scroll);
      window.clearTimeout(drop);
    };
  }, [open, focused?.id, focused?.status]);

  const pending = all.filter((o) => o.status === "pending");
  const approved = all.filter((o) => o.status === "approved" && inWindow(o.timestamp, window_));
  const needle = search.trim().toLowerCase();
  const shown = (tab === "pending" ? pending : approved).filter(
    (o) =>
      !needle ||
      o.kioskOrderNumber.toLowerCase().includes(needle) ||
      o.orderNumber.toLowerCase().includes(needle),
  );

  const run = async (id: string, action: () => Promise<void>) => {
    if (busy.has(id)) return;
    setBusy((s) => new Set(s).add(id));
    try {
      await action();
    } finally {
      setBusy((s) => {
        const next = new Set(s);
        next.delete(id);
        return next;
      });
    }
  };
  const cancel = (order: KioskOrder) =>
    run(order.id, async () => {
      try {
        await kioskOrdersApi.delete(order.id);
        toast({
          title: t("order_cancelled", "Order Cancelled"),
          description: t("order_cancelled_msg", "The kiosk order has been cancelled."),
        });
      } catch {
        toastError(t("error", "Error"), t("failed_to_cancel_order", "Failed to cancel order."));
      }
      await usePosStore.getState().syncKioskOrders(window_);
    });
  const approve = (order: KioskOrder, send: boolean) =>
    run(order.id, async () => {
      try {
        const { notAllReceived } = await approveKioskOrder(order, send);
        // The send has said which lines did not reach the kitchen; that message stays.
        if (!notAllReceived)
          toast({
            title: t("order_approved", "Order Approved"),
            description: send
              ? t("order_sent_to_kitchen", "Order has been sent to the kitchen.")
              : "Order has been added to the main list.",
          });
      } catch {
        toastError(t("error", "Error"), t("failed_to_approve_order", "Failed to approve order."));
      }
      await usePosStore.getState().syncKioskOrders(window_);
    });

  const paymentLabel = (order: KioskOrder) => {
    if (order.status === "pending") return t("unpaid", "UNPAID");
    const till = tillOrders.find((o) => o.orderNumber === order.orderNumber);
    if (till?.paymentStatus === "paid") return t("status.paid", "Paid");
    if (till?.paymentStatus === "partial") return t("status.partial", "Partial");
    return t("status.unpaid", "Unpaid");
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      size="xl"
      data-testid="kiosk-orders-dialog"
      title={t("kiosk_orders", "Kiosk Orders")}
    >
      <Tabs value={tab} onValueChange={(v) => setTab(v as Tab)}>
        <TabsList>
          <TabsTrigger value="pending">
            {t("pending", "Pending")} <Badge>{pending.length}</Badge>
          </TabsTrigger>
          <TabsTrigger value="approved">
            {t("approved", "Approved")} <Badge>{approved.length}</Badge>
          </TabsTrigger>
        </TabsList>
      </Tabs>
      <SearchInput
        value={search}
        onChange={(e) => setSearch(e.target.value)}
        placeholder={t("search_by_order_number", "Search by order number…")}
      />
      {tab === "approved" && <DayFilterBar filter={filter} onChange={setFilter} />}
      {shown.length === 0 ? (
        <p className="py-8 text-center text-muted-foreground">
          {t("no_kiosk_orders", "No kiosk orders found.")}
        </p>
      ) : (
        <ul className="flex max-h-[60vh] flex-col gap-3 overflow-y-auto">
          {shown.map((order) => {
            const lines = order.items;
            const locked = busy.has(order.id);
            return (
              <li
                key={order.id}
                ref={(el) => {
                  if (el) rows.current.set(order.id, el);
                  else rows.current.delete(order.id);
                }}
                data-testid={`kiosk-order-${order.id}`}
                data-highlighted={outlined === order.id || undefined}
                className={
                  "rounded-xl border bg-card p-4" +
                  (outlined === order.id ? " animate-pulse ring-2 ring-brand" : "")
                }
              >
                <div className="flex flex-wrap items-center gap-2">
                  <OrderNumber className="font-bold" value={getDisplayOrderNumber(order)} />
                  {order.orderNumber && order.orderNumber !== order.kioskOrderNumber && (
                    <span>
                      POS <OrderNumber value={order.orderNumber} />
                    </span>
                  )}
                  <Badge>{t(orderTypeKey(order.orderType), order.orderType)}</Badge>
                  {order.status !== "pending" && <Badge>{t(order.status, order.status)}</Badge>}
                  <Num className="ms-auto font-semibold">{fmt(order.total)}</Num>
                  <Badge>{paymentLabel(order)}</Badge>
                </div>
                <div className="text-sm text-muted-foreground">
                  {t("walk_in_customer", "Walk-in Customer")} ·{" "}
                  {order.timestamp ? formatTime(order.timestamp) : ""} ·{" "}
                  {lines.length === 1
                    ? t("items_count", "{{count}} item", { count: lines.length })
                    : t("items_count_plural", "{{count}} items", { count: lines.length })}
                </div>
                <ul className="mt-2 text-sm">
                  {lines.slice(0, 3).map((l, i) => (
                    <li key={i} className="flex flex-col" data-testid="kiosk-order-line">
                      <span className="flex justify-between">
                        <span>
                          {l.quantity}x {l.name}
                        </span>
                        <Num>{fmt(l.totalPrice)}</Num>
                      </span>
                      <LineDetails line={l} />
                    </li>
                  ))}
                  {lines.length > 3 && (
                    <li className="text-muted-foreground">
                      +{lines.length - 3} {t("more_items", "more items")}
                    </li>
                  )}
                </ul>
                {order.status === "pending" && (
                  <div className="mt-3 flex flex-wrap justify-end gap-2">
                    <Button variant="outline" disabled={locked} onClick={() => void cancel(order)}>
                      {t("cancel", "Cancel")}
                    </Button>
                    <Button
                      variant="secondary"
                      disabled={locked}
                      onClick={() => void approve(order, false)}
                    >
                      {t("approve", "Approve")}
                    </Button>
                    <Button disabled={locked} onClick={() => void approve(order, true)}>
                      {t("approve_send", "Approve & Kitchen")}
                    </Button>
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </FormDialog>
  );
}
