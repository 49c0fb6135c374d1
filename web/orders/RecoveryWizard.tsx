import { useEffect, useRef, useState } from "react";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCustomerStore } from "../customers/useCustomerStore";
import { ordersApi } from "../pos/orders/ordersApi";
import { usePaymentStore } from "../pos/payment/usePaymentStore";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useUserStore } from "../shell/access/userStore";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { pb } from "../shell/pb";
import {
  Button,
  Dialog,
  DialogContent,
  DialogHeader,
  DialogTitle,
  Input,
  Keypad,
  Progress,
  RadioCards,
  Spinner,
} from "../ui";
import { deskApi, editPaymentApi, routeErrorCode, type RecoverySummary } from "./deskApi";
import {
  runRecovery,
  type HeldOrder,
  type RecoveryProgress,
  type RecoveryResult,
} from "./recoveryRun";
import { OrderNumber } from "../format/bidi";
import { reloadStores } from "../shell/sync/storeLoads";

type Step = "summary" | "action" | "destination" | "confirm" | "running" | "done";
const HELD =
  'payment_status != "paid" && status != "cancelled" && status != "refunded" && status != "completed" && is_term_payment != true';
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

async function fetchHeld(page: number, size: number): Promise<HeldOrder[]> {
  const r = await pb.collection("orders").getList(page, size, {
    filter: HELD,
    sort: "timestamp,id",
    fields: "id,order_number,total,tip,amount_paid,customer_id,status",
    skipTotal: true,
    requestKey: null,
  });
  return r.items.map((o) => ({
    id: o.id,
    orderNumber: String(o.order_number ?? ""),
    total: num(o.total),
    tip: num(o.tip),
    amountPaid: num(o.amount_paid),
    customerId: String(o.customer_id ?? ""),
    status: String(o.status ?? ""),
  }));
}

/** The held-order recovery: count, choose, confirm with the PIN, run, report. */
export function RecoveryWizard({
  open,
  onClose,
  onDone,
}: {
  open: boolean;
  onClose: () => void;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const registers = useCashRegisterStore((s) => s.registers).filter((r) => r.status === "active");
  const [step, setStep] = useState<Step>("summary");
  const [summary, setSummary] = useState<RecoverySummary | null | "failed">(null);
  const [action, setAction] = useState<"complete" | "cancel">("complete");
  const [registerId, setRegisterId] = useState("");
  const [note, setNote] = useState("");
  const [pin, setPin] = useState("");
  const [error, setError] = useState("");
  const [progress, setProgress] = useState<RecoveryProgress | null>(null);
  const [result, setResult] = useState<RecoveryResult | null>(null);
  const stop = useRef(false);

  function reset() {
    setStep("summary");
    setSummary(null);
    setAction("complete");
    setRegisterId("");
    setNote("");
    setPin("");
    setError("");
    setProgress(null);
    setResult(null);
    stop.current = false;
    deskApi.recoverySummary().then(setSummary, () => setSummary("failed"));
    reloadStores("registers");
  }

  // Every opening starts over with a fresh summary.
  useEffect(() => {
    if (open) reset();
  }, [open]); // eslint-disable-line react-hooks/exhaustive-deps

  const held = summary && summary !== "failed" ? summary : null;
  const register = registers.find((r) => r.id === registerId);
  const details = () => ({
    action,
    registerId: action === "complete" ? registerId : "",
    registerName: action === "complete" ? (register?.name ?? "") : "",
    exerciseId: held?.exercise?.id ?? "",
    exerciseName: held?.exercise?.name ?? "",
    note: note.trim().slice(0, 200),
  });

  async function execute() {
    if (!held || pin.length < 4) return;
    let started: { auditId: string; runToken: string };
    try {
      started = await deskApi.startRecovery({
        ...details(),
        pin,
        expectedCount: held.held,
        expectedTotal: held.totalSales,
      });
    } catch (e) {
      const code = routeErrorCode(e);
      setPin("");
      setError(
        code === "no_pin"
          ? t(
              "orders.recover.pin_not_set",
              "You have no security PIN set. Set one in Settings → Staff.",
            )
          : code === "invalid_pin"
            ? t("orders.recover.pin_wrong", "Incorrect PIN.")
            : t("orders.recover.start_failed", "Could not start recovery."),
      );
      return;
    }
    setStep("running");
    const who = `${useUserStore.getState().currentUser?.name || "admin"}:recovery`;
    const outcome = await runRecovery({
      action,
      registerId,
      batchSize: 100,
      total: held.held,
      shouldStop: () => stop.current,
      onProgress: setProgress,
      fetchPage: fetchHeld,
      complete: async (o, destination) => {
        await editPaymentApi.editPayment({
          orderId: o.id,
          payments: [{ method: "cash", amount: o.total + o.tip, registerId: destination }],
          tip: o.tip,
          isTerm: false,
          dueDate: "",
          expectedAmountPaid: o.amountPaid,
          pin: "",
          runToken: started.runToken,
        });
        if (o.status !== "completed")
          await ordersApi.update(o.id, { status: "completed", updatedBy: who });
      },
      cancel: async (o) => {
        await ordersApi.update(o.id, { status: "cancelled", updatedBy: who });
        await useCashRegisterStore.getState().deleteTransactionsByOrderId(o.id);
      },
    });
    setResult(outcome);
    void deskApi
      .finishRecovery({
        ...details(),
        processed: outcome.processed,
        failed: outcome.failed,
        recoveredTotal: outcome.recoveredTotal,
        startAuditId: started.auditId,
        runToken: started.runToken,
        aborted: outcome.aborted,
      })
      .catch(() => {});
    await Promise.allSettled([
      useOrdersStore.getState().syncOrders(),
      usePaymentStore.getState().syncPayments(),
      useCashRegisterStore.getState().syncRegisters(),
      useCashRegisterStore.getState().syncTransactions(),
      useCustomerStore.getState().syncCustomers(),
    ]);
    setStep("done");
    onDone();
  }

  const running = step === "running";
  const done = progress ? progress.processed + progress.failed : 0;
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => {
        if (o) return;
        // While running, closing only asks the run to stop.
        if (running) stop.current = true;
        else onClose();
      }}
    >
      <DialogContent
        data-testid="recovery-wizard"
        aria-describedby={undefined}
        onInteractOutside={(e) => running && e.preventDefault()}
      >
        <DialogHeader>
          <DialogTitle>{t("orders.recover.title", "Recover Held Orders")}</DialogTitle>
        </DialogHeader>
        {step === "summary" && (
          <div className="flex flex-col gap-3">
            <p className="text-sm text-muted-foreground">
              {t(
                "orders.recover.intro",
                "A maintenance tool for held orders left by an import, a restore, or a crash. Each order is processed through the normal completion pipeline — nothing is bypassed.",
              )}
            </p>
            {summary === null && <Spinner />}
            {summary === "failed" && (
              <p className="text-destructive">
                {t("orders.recover.summary_failed", "Could not read the held-order summary.")}
              </p>
            )}
            {held && (
              <dl className="grid grid-cols-2 gap-2 text-sm" data-testid="recovery-summary">
                <dt>{t("orders.recover.held_count", "Held orders")}</dt>
                <dd className="font-semibold">{held.held}</dd>
                <dt>{t("orders.recover.total_sales", "Total sales")}</dt>
                <dd>{fmt(held.totalSales)}</dd>
                <dt>{t("orders.recover.oldest", "Oldest")}</dt>
                <dd>{held.oldest.slice(0, 10) || "—"}</dd>
                <dt>{t("orders.recover.newest", "Newest")}</dt>
                <dd>{held.newest.slice(0, 10) || "—"}</dd>
                <dt>{t("orders.recover.affected_customers", "Affected customers")}</dt>
                <dd>{held.affectedCustomers}</dd>
                <dt>{t("orders.recover.outstanding", "Outstanding")}</dt>
                <dd>{fmt(held.outstanding)}</dd>
              </dl>
            )}
            {held && held.termExcluded > 0 && (
              <p className="text-sm">
                {t(
                  "orders.recover.term_excluded",
                  "{{count}} term-payment order(s) are excluded — they are deliberate customer credit, not abandoned data.",
                  { count: held.termExcluded },
                )}
              </p>
            )}
            {held && held.held === 0 && (
              <p>{t("orders.recover.nothing_to_do", "No held orders to recover.")}</p>
            )}
            <Button disabled={!held || held.held === 0} onClick={() => setStep("action")}>
              {t("common.next", "Next")}
            </Button>
          </div>
        )}
        {step === "action" && (
          <div className="flex flex-col gap-3">
            <RadioCards
              value={action}
              onValueChange={(v: string) => setAction(v as "complete" | "cancel")}
              options={[
                {
                  value: "complete",
                  label: t("orders.recover.action_complete", "Complete all held orders"),
                  description: t(
                    "orders.recover.action_complete_desc",
                    "Settle each order as paid through the normal pipeline (inventory, cash, loyalty, taxes, reports).",
                  ),
                },
                {
                  value: "cancel",
                  label: t("orders.recover.action_cancel", "Cancel all held orders"),
                  description: t(
                    "orders.recover.action_cancel_desc",
                    "Void each order — returns stock and reverses loyalty, exactly like cancelling one order.",
                  ),
                },
              ]}
            />
            <div className="flex justify-between">
              <Button variant="outline" onClick={() => setStep("summary")}>
                {t("common.back", "Back")}
              </Button>
              <Button onClick={() => setStep(action === "complete" ? "destination" : "confirm")}>
                {t("common.next", "Next")}
              </Button>
            </div>
          </div>
        )}
        {step === "destination" && (
          <div className="flex flex-col gap-3">
            <p className="font-medium">
              {t("orders.recover.pick_register", "Destination cash register")}
            </p>
            {registers.length === 0 ? (
              <p className="text-destructive">
                {t(
                  "orders.recover.no_active_register",
                  "No active cash register exists. Open one before completing held orders.",
                )}
              </p>
            ) : (
              registers.map((r) => (
                <Button
                  key={r.id}
                  variant={r.id === registerId ? "default" : "outline"}
                  onClick={() => setRegisterId(r.id)}
                >
                  {r.name} · {r.type}
                </Button>
              ))
            )}
            <p className="text-sm text-muted-foreground">
              {t(
                "orders.recover.exercise_note",
                "Recovered sales are recorded in the active exercise: {{exercise}}.",
                {
                  exercise:
                    held?.exercise?.name ||
                    t("orders.recover.default_exercise", "current exercise"),
                },
              )}
            </p>
            <div className="flex justify-between">
              <Button variant="outline" onClick={() => setStep("action")}>
                {t("common.back", "Back")}
              </Button>
              <Button disabled={!registerId} onClick={() => setStep("confirm")}>
                {t("common.next", "Next")}
              </Button>
            </div>
          </div>
        )}
        {step === "confirm" && held && (
          <div className="flex flex-col gap-3">
            <dl className="grid grid-cols-2 gap-1 text-sm">
              <dt>{t("orders.recover.recap_action", "Action")}</dt>
              <dd>
                {action === "complete"
                  ? t("orders.recover.action_complete", "Complete all held orders")
                  : t("orders.recover.action_cancel", "Cancel all held orders")}
              </dd>
              <dt>{t("orders.recover.recap_count", "Orders to process")}</dt>
              <dd>{held.held}</dd>
              <dt>{t("orders.recover.recap_total", "Total sales amount")}</dt>
              <dd>{fmt(held.totalSales)}</dd>
              {action === "complete" && (
                <>
                  <dt>{t("orders.recover.recap_register", "Destination register")}</dt>
                  <dd>{register?.name ?? "—"}</dd>
                  <dt>{t("orders.recover.recap_exercise", "Destination exercise")}</dt>
                  <dd>
                    {held.exercise?.name ||
                      t("orders.recover.default_exercise", "current exercise")}
                  </dd>
                </>
              )}
            </dl>
            <p className="font-medium text-destructive">
              {t("orders.recover.irreversible", "This action cannot be undone.")}
            </p>
            <Input
              value={note}
              maxLength={200}
              onChange={(e) => setNote(e.target.value)}
              placeholder={t(
                "orders.recover.note_placeholder",
                "Optional note (e.g. Imported database cleanup)",
              )}
            />
            <p className="text-sm">{t("orders.recover.pin_label", "Enter your security PIN")}</p>
            <div className="flex justify-center gap-2" aria-hidden>
              {Array.from({ length: Math.max(4, pin.length) }, (_, i) => (
                <span
                  key={i}
                  className={`size-3 rounded-full border ${i < pin.length ? (error ? "bg-destructive" : "bg-foreground") : ""}`}
                />
              ))}
            </div>
            <Keypad
              value={pin}
              mode="pin"
              maxLength={8}
              onChange={(v) => {
                setPin(v);
                setError("");
              }}
            />
            {error && (
              <p className="text-sm text-destructive" data-testid="recovery-error">
                {error}
              </p>
            )}
            <div className="flex justify-between">
              <Button
                variant="outline"
                onClick={() => setStep(action === "complete" ? "destination" : "action")}
              >
                {t("common.back", "Back")}
              </Button>
              <Button
                variant="destructive"
                disabled={pin.length < 4}
                onClick={() => void execute()}
              >
                {t("orders.recover.execute", "Execute")}
              </Button>
            </div>
          </div>
        )}
        {running && progress && (
          <div className="flex flex-col gap-3" data-testid="recovery-running">
            <Progress
              value={progress.total ? Math.min(100, Math.round((done / progress.total) * 100)) : 0}
            />
            <p>
              {t("orders.recover.progress", "{{done}} of {{total}} processed", {
                done,
                total: progress.total,
              })}
            </p>
            <p className="text-sm text-muted-foreground">
              {t(
                "orders.recover.progress_detail",
                "{{processed}} done · {{failed}} failed · {{remaining}} remaining",
                {
                  processed: progress.processed,
                  failed: progress.failed,
                  remaining: Math.max(0, progress.total - done),
                },
              )}
            </p>
            <p className="text-sm">
              {t("orders.recover.keep_open", "Keep this window open until the recovery finishes.")}
            </p>
            <Button variant="outline" onClick={() => (stop.current = true)}>
              {t("orders.recover.abort", "Stop")}
            </Button>
          </div>
        )}
        {step === "done" && result && (
          <div className="flex flex-col gap-3" data-testid="recovery-done">
            <p
              className={`font-semibold ${result.failed === 0 && !result.aborted ? "text-success" : ""}`}
            >
              {result.aborted
                ? t("orders.recover.done_aborted", "Recovery stopped")
                : t("orders.recover.done_title", "Recovery complete")}
            </p>
            <p>
              {t(
                "orders.recover.done_detail",
                "{{processed}} processed, {{failed}} failed. Recovered {{total}}.",
                {
                  processed: result.processed,
                  failed: result.failed,
                  total: fmt(result.recoveredTotal),
                },
              )}
            </p>
            {result.failures.slice(0, 20).map((f) => (
              <p key={f.id} className="text-sm text-destructive">
                <OrderNumber value={f.orderNumber} />: {f.error}
              </p>
            ))}
            {result.failures.length > 20 && (
              <p className="text-sm">… +{result.failures.length - 20}</p>
            )}
            <Button onClick={onClose}>{t("common.close", "Close")}</Button>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
