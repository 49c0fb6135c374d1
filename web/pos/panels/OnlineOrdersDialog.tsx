import { Bike, ShoppingBag } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useCurrency } from "../../format";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  Input,
  Tabs,
  TabsList,
  TabsTrigger,
} from "../../ui";
import type { CloudOrderRow } from "../state/cloudOrdersApi";
import { DayFilterBar, todayFilter, uniqueById, type DayFilter } from "./DateTimeFilter";
import { dayWindow, inWindow } from "../orders/dayWindow";
import { acceptOnlineOrder, rejectOnlineOrder } from "./onlineAccept";
import type { TillDialogProps } from "../core/tillSlotTypes";
import { usePosStore } from "../state/usePosStore";

type Tab = "pending" | "accepted";
type Payload = Record<string, unknown>;

const obj = (v: unknown): Payload => (v && typeof v === "object" ? (v as Payload) : {});
const str = (v: unknown) => (v === null || v === undefined ? "" : String(v));

/** Orders of the online-ordering service, accepted into the till or rejected. */
export function OnlineOrdersDialog({ open, onOpenChange }: TillDialogProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const rows = usePosStore((s) => s.cloudOrders);
  const policy = useSettingsStore((s) => s.onlineOrderingPrefs?.customerCreation ?? "never");
  const [tab, setTab] = useState<Tab>("pending");
  const [filter, setFilter] = useState<DayFilter>(todayFilter);
  const [asking, setAsking] = useState<CloudOrderRow | null>(null);
  const [rejecting, setRejecting] = useState<{ id: string; reason: string } | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  // Claimed synchronously, so a double press never runs one row twice.
  const claims = useRef(new Set<string>());
  const window_ = useMemo(
    () => dayWindow(filter.date, filter.from || undefined, filter.to || undefined),
    [filter],
  );

  useEffect(() => {
    if (open) void usePosStore.getState().syncCloudOrders(window_);
  }, [open, window_]);
  useEffect(() => {
    if (open) return;
    setFilter(todayFilter());
    setAsking(null);
    setRejecting(null);
    setTab("pending");
  }, [open]);

  const all = uniqueById(rows);
  const pending = all.filter((r) => r.status === "pending");
  const accepted = all.filter((r) => r.status === "mirrored" && inWindow(r.receivedAt, window_));
  const shown = tab === "pending" ? pending : accepted;
  const numberOf = (r: CloudOrderRow) => r.cloudOrderNumber || r.cloudId;
  const resync = async () => {
    await usePosStore.getState().syncCloudOrders(window_);
    await usePosStore.getState().syncPendingOrders();
  };

  const claimed = async (id: string, work: () => Promise<void>) => {
    if (claims.current.has(id)) return;
    claims.current.add(id);
    setBusy(new Set(claims.current));
    try {
      await work();
    } finally {
      claims.current.delete(id);
      setBusy(new Set(claims.current));
    }
  };

  const accept = (row: CloudOrderRow, chosen: string) =>
    claimed(row.id, async () => {
      try {
        const outcome = await acceptOnlineOrder(row.id, chosen);
        if (outcome.kind === "gone") {
          toastError(
            t("online_orders.gone_title", "Order no longer available"),
            t("online_orders.gone_desc", "It was removed from the queue."),
          );
          await usePosStore.getState().syncCloudOrders(window_);
          return;
        }
        if (outcome.kind === "handled") {
          const was = outcome.status === "mirrored" ? "accepted" : outcome.status;
          toast({
            title: t("online_orders.handled_title", "Already handled"),
            description: t("online_orders.handled_desc", "{{number}} was already {{status}}", {
              number: numberOf(row),
              status: t(`online_orders.status_${was}`, was),
            }),
          });
          await resync();
          return;
        }
        await resync();
        toast({
          title: t("online_orders.accepted_title", "Online order accepted"),
          description: t("online_orders.accepted_desc", "{{number}} added to the pipeline.", {
            number: numberOf(row),
          }),
        });
      } catch (error) {
        toastError(t("online_orders.accept_failed", "Accept failed"), messageOf(error));
        await usePosStore.getState().syncCloudOrders(window_);
      }
    });

  const pressAccept = (row: CloudOrderRow) => {
    if (claims.current.has(row.id) || asking) return;
    if (policy === "ask") setAsking(row);
    else void accept(row, policy);
  };
  const answer = (choice: "never" | "always") => {
    const row = asking;
    setAsking(null);
    if (!row) return;
    void useSettingsStore.getState().updateOnlineOrderingPrefs({ customerCreation: choice });
    void accept(row, choice);
  };
  const confirmReject = (row: CloudOrderRow) =>
    claimed(row.id, async () => {
      try {
        await rejectOnlineOrder(row, rejecting?.reason ?? "");
        setRejecting(null);
        toast({
          title: t("online_orders.rejected_title", "Online order rejected"),
          description: numberOf(row),
        });
        await resync();
      } catch (error) {
        toastError(t("online_orders.reject_failed", "Reject failed"), messageOf(error));
      }
    });

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="xl" data-testid="online-orders-dialog">
        <DialogHeader>
          <DialogTitle>{t("online_orders.title", "Online Orders")}</DialogTitle>
          <DialogDescription>
            {t("online_orders.desc", "Review and accept or reject incoming Quenzo Cloud orders.")}
          </DialogDescription>
        </DialogHeader>
        <Tabs value={tab} onValueChange={(v) => setTab(v as Tab)}>
          <TabsList>
            <TabsTrigger value="pending">
              {t("online_orders.tab_pending", "Pending")} <Badge>{pending.length}</Badge>
            </TabsTrigger>
            <TabsTrigger value="accepted">
              {t("online_orders.tab_accepted", "Accepted")}
            </TabsTrigger>
          </TabsList>
        </Tabs>
        {tab === "accepted" && <DayFilterBar filter={filter} onChange={setFilter} />}
        {shown.length === 0 ? (
          <p className="py-8 text-center text-muted-foreground">
            {tab === "pending"
              ? t("online_orders.empty_pending", "No pending online orders.")
              : t("online_orders.empty_accepted", "No accepted online orders.")}
          </p>
        ) : (
          <ul className="flex max-h-[60vh] flex-col gap-3 overflow-y-auto">
            {shown.map((row) => {
              const p = row.payload;
              const customer = obj(p.customer);
              const address = obj(p.delivery_address);
              const delivery = (row.orderType || str(p.order_type)) === "delivery";
              const locked = busy.has(row.id) || asking?.id === row.id;
              const items = Array.isArray(p.items) ? (p.items as Payload[]) : [];
              return (
                <li
                  key={row.id}
                  className="rounded-xl border bg-card p-4"
                  data-testid={`online-order-${row.id}`}
                >
                  <div className="flex flex-wrap items-center gap-2">
                    {delivery ? <Bike className="h-5 w-5" /> : <ShoppingBag className="h-5 w-5" />}
                    <span>
                      {delivery
                        ? t("online_orders.delivery", "Delivery")
                        : t("online_orders.pickup", "Pickup")}
                    </span>
                    <strong>{numberOf(row)}</strong>
                    <span className="ms-auto font-semibold">{fmt(Number(p.total) || 0)}</span>
                  </div>
                  <div className="text-sm text-muted-foreground">
                    {str(customer.name) || t("online_orders.online_customer", "Online customer")}{" "}
                    {str(customer.phone)}
                    {delivery && (
                      <>
                        {" · "}
                        {str(address.address)}
                        {address.zone ? ` (${str(address.zone)})` : ""}
                      </>
                    )}
                  </div>
                  <ul className="mt-2 text-sm">
                    {items.map((l, i) => (
                      <li key={i} className="flex justify-between">
                        <span>
                          {str(l.qty)}× {str(l.name)}
                        </span>
                        <span>{fmt(Number(l.line_total) || 0)}</span>
                      </li>
                    ))}
                  </ul>
                  {p.note ? (
                    <p className="text-sm">
                      {t("online_orders.note", "Note: {{note}}", { note: str(p.note) })}
                    </p>
                  ) : null}
                  {row.status === "pending" ? (
                    rejecting?.id === row.id ? (
                      <div className="mt-3 flex flex-wrap gap-2">
                        <Input
                          value={rejecting.reason}
                          onChange={(e) => setRejecting({ id: row.id, reason: e.target.value })}
                          placeholder={t(
                            "online_orders.reject_reason",
                            "Rejection reason (optional)",
                          )}
                          className="flex-1"
                        />
                        <Button
                          variant="destructive"
                          disabled={locked}
                          onClick={() => void confirmReject(row)}
                        >
                          {t("online_orders.confirm_reject", "Confirm reject")}
                        </Button>
                        <Button variant="outline" onClick={() => setRejecting(null)}>
                          {t("common.cancel", "Cancel")}
                        </Button>
                      </div>
                    ) : (
                      <div className="mt-3 flex justify-end gap-2">
                        <Button
                          variant="outline"
                          disabled={locked}
                          onClick={() => setRejecting({ id: row.id, reason: "" })}
                        >
                          {t("online_orders.reject", "Reject")}
                        </Button>
                        <Button disabled={locked} onClick={() => pressAccept(row)}>
                          {t("online_orders.accept", "Accept")}
                        </Button>
                      </div>
                    )
                  ) : (
                    <p className="mt-2 text-sm text-muted-foreground">
                      {t("online_orders.tab_accepted", "Accepted")}
                      {row.lastPushedStatus ? ` · ${row.lastPushedStatus}` : ""}
                    </p>
                  )}
                </li>
              );
            })}
          </ul>
        )}
        <Dialog open={asking !== null} onOpenChange={(o) => !o && setAsking(null)}>
          <DialogContent size="md">
            <DialogHeader>
              <DialogTitle>
                {t("cc_ask_title", "Create customer records for online orders?")}
              </DialogTitle>
              <DialogDescription>{t("cc_ask_desc")}</DialogDescription>
            </DialogHeader>
            <div className="flex flex-wrap justify-end gap-2">
              <Button variant="outline" onClick={() => answer("never")}>
                {t("cc_ask_keep_guests", "Keep as guests (recommended)")}
              </Button>
              <Button onClick={() => answer("always")}>
                {t("cc_ask_always_create", "Always create customers")}
              </Button>
            </div>
          </DialogContent>
        </Dialog>
      </DialogContent>
    </Dialog>
  );
}
