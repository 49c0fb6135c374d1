import { BellRing, Check } from "lucide-react";
import { useEffect, useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast } from "../../shell/providers/toast";
import {
  Button,
  Callout,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  FormMessage,
  useCloseAfter,
} from "../../ui";
import type { Order } from "../orders/orderTypes";
import { pagerAfter } from "../core/pagerEntry";
import { TillNumberPad } from "../core/TillNumberPad";
import { useOrdersStore } from "../orders/useOrdersStore";

type Phase = "input" | "submitting" | "success" | "error" | "conflict";
const CLOSE_AFTER_MS = 900;

/** Hands a numbered guest pager to the order, moves it from another order, or calls it back. */
export function PagerDialog({
  orderId,
  open,
  onOpenChange,
}: {
  orderId: string;
  open: boolean;
  onOpenChange(open: boolean): void;
}) {
  const { t } = useTranslation();
  const order = useOrdersStore((s) => s.orders.find((o) => o.id === orderId));
  const [phase, setPhase] = useState<Phase>("input");
  const [number, setNumber] = useState("");
  const [conflict, setConflict] = useState<Order | null>(null);
  const [error, setError] = useState("");

  useEffect(() => {
    if (!open) return;
    setPhase("input");
    setNumber("");
    setConflict(null);
    setError("");
  }, [open]);
  useCloseAfter(phase === "success", onOpenChange, CLOSE_AFTER_MS);

  const held = order?.pagerStatus === "assigned" && order.pagerNumber ? order.pagerNumber : null;
  const busy = phase === "submitting" || phase === "success";

  const press = (key: string) => {
    if (busy) return;
    if (phase === "error" || phase === "conflict") {
      setPhase("input");
      setError("");
      setConflict(null);
    }
    setNumber((n) => pagerAfter(n, key));
  };
  const run = async (task: () => Promise<void>, fallback: string) => {
    setPhase("submitting");
    try {
      await task();
      setPhase("success");
    } catch (failure) {
      setError(messageOf(failure, "") || fallback);
      setPhase("error");
    }
  };
  const assignFailed = t("pager_assign_failed", "Could not assign the pager.");
  const confirm = () => {
    if (!number.trim() || busy) return;
    const store = useOrdersStore.getState();
    const holder = store.findPagerConflict(number, orderId);
    if (holder) {
      setConflict(holder);
      setPhase("conflict");
      return;
    }
    void run(() => store.assignPager(orderId, number), assignFailed);
  };
  const reassign = () => {
    if (!conflict) return;
    const from = conflict;
    void run(async () => {
      await useOrdersStore.getState().reassignPager(number, orderId, from);
      toast({
        title: t("pager_reassigned_toast", "Pager #{{pager}} moved from order #{{order}}.", {
          pager: number,
          order: from.orderNumber,
        }),
      });
    }, assignFailed);
  };
  const call = () => {
    if (!held) return;
    const pager = held;
    void run(
      async () => {
        await useOrdersStore.getState().releasePager(orderId, "called");
        toast({ title: t("pager_now_available", "Pager #{{pager}} is now available.", { pager }) });
      },
      t("pager_release_failed", "Could not release the pager."),
    );
  };

  return (
    <Dialog open={open} onOpenChange={(next) => phase !== "submitting" && onOpenChange(next)}>
      <DialogContent size="sm" data-testid="pager-dialog" held={phase === "submitting"}>
        <DialogHeader>
          <DialogTitle>{t("pager_title", "Guest Pager")}</DialogTitle>
          <DialogDescription>
            {order?.orderNumber
              ? t("pager_for_order", "Order #{{order}}", { order: order.orderNumber })
              : t("pager_subtitle", "Assign a pager to this order")}
          </DialogDescription>
        </DialogHeader>
        {phase === "success" ? (
          <div className="flex flex-col items-center gap-2 py-6" role="status">
            <Check className="size-10 text-success" aria-hidden="true" />
            <span className="font-semibold">{t("pager_saved", "Saved")}</span>
          </div>
        ) : (
          <div className="flex flex-col gap-3">
            {held && (
              <div className="flex items-center justify-between rounded-lg bg-muted px-3 py-2">
                <span>
                  {t("pager_current", "Current pager")}{" "}
                  <span className="font-mono font-bold">#{held}</span>
                </span>
                <Button size="sm" variant="outline" onClick={call} disabled={busy}>
                  <BellRing className="size-4" aria-hidden="true" />
                  {t("pager_call", "Call Pager")}
                </Button>
              </div>
            )}
            <div className="flex flex-col items-center gap-1">
              <span className="text-sm text-muted-foreground">
                {held ? t("pager_change_to", "Change to") : t("pager_enter", "Pager number")}
              </span>
              <span className="font-mono text-3xl font-bold" data-testid="pager-number" dir="ltr">
                #{number || "—"}
              </span>
            </div>
            {phase === "conflict" && conflict && (
              <Callout tone="warning" role="alert" data-testid="pager-conflict">
                <p className="font-semibold">
                  {t("pager_in_use_title", "Pager #{{pager}} is already in use", { pager: number })}
                </p>
                <p className="text-sm">
                  {t("pager_in_use_desc", "It's assigned to order #{{order}} ({{customer}}).", {
                    order: conflict.orderNumber,
                    customer: conflict.customerName || t("pager_walkin", "Walk-in"),
                  })}
                </p>
                <div className="mt-2 flex gap-2">
                  <Button size="sm" variant="outline" onClick={() => setPhase("input")}>
                    {t("cancel", "Cancel")}
                  </Button>
                  <Button size="sm" onClick={reassign} data-testid="pager-reassign">
                    {t("pager_make_available_reassign", "Make Available & Reassign")}
                  </Button>
                </div>
              </Callout>
            )}
            {error && <FormMessage tone="error">{error}</FormMessage>}
            <TillNumberPad
              testIdPrefix="pager"
              onKey={press}
              onConfirm={confirm}
              confirmDisabled={!number.trim() || busy}
              confirming={phase === "submitting"}
            />
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
