import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { statusOf, recordDate } from "../shell/recordFields";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { fmtDate, useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  DatePicker,
  Field,
  Input,
  SearchableSelect,
  TitledCard,
} from "../ui";
import { stockReceiptsApi } from "./inventoryApi";
import { InventoryShell, RightGate } from "./InventoryShell";
import { showError } from "./pageParts";
import { printReceipt } from "./receiptPrint";
import { ReceiveLines } from "./ReceiveLines";
import { typingTarget } from "./receiveKeys";
import { RecentReceipts, type ReceiptRow } from "./RecentReceipts";
import {
  buildBody,
  DRAFT_KEY,
  dayInstant,
  dayOf,
  dueDateFor,
  remembered,
  emptyForm,
  isEmptyDraft,
  lineKey,
  linesToSave,
  newIdempotencyKey,
  PREFS_KEY,
  readDraft,
  receive,
  today,
  type FormLine,
  type ReceiveForm,
} from "./receiveForm";
import { priceCheck, typedNumber } from "./stockMath";
import { balanceOf, editReceipt, supplierPaymentsApi } from "./supplierPayments";
import { useInventoryStore } from "./useInventoryStore";
import { loadMissingStores, reloadStores } from "../shell/sync/storeLoads";

const ReceiveCheckoutModal = lazy(() => import("./ReceiveCheckoutModal"));

export default function ReceivePage() {
  return (
    <InventoryShell>
      <RightGate right="inventory.receive">
        <Receive />
      </RightGate>
    </InventoryShell>
  );
}

const readPrefs = () => {
  try {
    return JSON.parse(localStorage.getItem(PREFS_KEY) ?? "{}") as {
      supplierId?: string;
      method?: string;
      registerId?: string;
    };
  } catch {
    return {};
  }
};

function Receive() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const { ingredients, suppliers } = useInventoryStore();
  const registers = useCashRegisterStore((s) => s.registers);
  const [form, setForm] = useState<ReceiveForm>(emptyForm);
  const [editing, setEditing] = useState<{ id: string; paid: number } | null>(null);
  const [saving, setSaving] = useState(false);
  const [checkout, setCheckout] = useState(false);
  const [summary, setSummary] = useState({ balance: 0, lastPurchase: "" });
  const [prefs, setPrefs] = useState(readPrefs);
  const [reload, setReload] = useState(0);
  const quickRef = useRef<HTMLInputElement>(null);
  const formRef = useRef<HTMLDivElement>(null);
  const opened = useRef<{ rememberedSupplier: string } | null>(null);
  const set = (patch: Partial<ReceiveForm>) => setForm((f) => ({ ...f, ...patch }));

  const fetchReference = useCallback(async () => {
    const reference = await stockReceiptsApi.nextReference();
    setForm((f) => (f.refDirty ? f : { ...f, reference }));
  }, []);

  useEffect(() => {
    loadMissingStores("registers");
    const draft = readDraft(localStorage.getItem(DRAFT_KEY));
    const start = draft ?? { ...emptyForm(), supplierId: prefs.supplierId ?? "" };
    opened.current = { rememberedSupplier: draft ? "" : start.supplierId };
    setForm(start);
    if (draft)
      toast({
        title: t("inventory.recv.draft_restored", "Draft restored"),
        action: (
          <Button size="sm" variant="outline" onClick={() => reset(false)}>
            {t("inventory.recv.discard_draft", "Discard")}
          </Button>
        ),
      });
    if (!start.refDirty) void fetchReference();
    // Opening runs once.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The due date follows the supplier's terms once suppliers are known, unless a draft set it.
  const supplier = suppliers.find((s) => s.id === form.supplierId);
  const rememberedDue = useRef(false);
  useEffect(() => {
    const id = opened.current?.rememberedSupplier;
    if (editing || rememberedDue.current || !id || form.supplierId !== id) return;
    if (!suppliers.some((s) => s.id === id)) return;
    rememberedDue.current = true;
    const due = remembered(form, suppliers);
    if (due) set({ dueDate: due });
    // Once, when the suppliers are known for the supplier the form opened with.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [suppliers, form.supplierId, editing]);
  const chooseSupplier = (id: string) => {
    const days = suppliers.find((s) => s.id === id)?.paymentDueDays ?? 0;
    set(
      editing
        ? { supplierId: id }
        : { supplierId: id, dueDate: id ? dueDateFor(form.date, days) : "" },
    );
  };

  const loadSummary = useCallback(async (supplierId: string) => {
    if (!supplierId) return setSummary({ balance: 0, lastPurchase: "" });
    try {
      const [receipts, payments] = await Promise.all([
        stockReceiptsApi.getBySupplier(supplierId),
        supplierPaymentsApi.getBySupplier(supplierId),
      ]);
      const opening =
        useInventoryStore.getState().suppliers.find((s) => s.id === supplierId) ?? null;
      const last =
        receipts
          .filter((r) => r.status !== "cancelled")
          .map((r) => r.date || r.created)
          .sort()
          .pop() ?? "";
      setSummary({ balance: balanceOf(opening, receipts, payments), lastPurchase: last });
    } catch {
      // The previous figures stay.
    }
  }, []);
  useEffect(() => void loadSummary(form.supplierId), [form.supplierId, loadSummary, reload]);

  // The draft follows the form 500 ms after the last change, outside edit mode.
  useEffect(() => {
    if (editing) return;
    const id = setTimeout(() => {
      try {
        if (isEmptyDraft(form)) localStorage.removeItem(DRAFT_KEY);
        else localStorage.setItem(DRAFT_KEY, JSON.stringify(form));
      } catch {
        // Storage may be full or off; the form still holds the draft.
      }
    }, 500);
    return () => clearTimeout(id);
  }, [form, editing]);

  useEffect(() => {
    if (editing || !form.lines.some((l) => l.ingredientId)) return;
    const warn = (e: BeforeUnloadEvent) => e.preventDefault();
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [form.lines, editing]);

  function reset(keepSupplier = true) {
    setEditing(null);
    setForm((f) => ({
      ...emptyForm(),
      supplierId: keepSupplier ? f.supplierId : "",
      dueDate: keepSupplier ? f.dueDate : "",
    }));
    try {
      localStorage.removeItem(DRAFT_KEY);
    } catch {
      // Nothing stored.
    }
    void fetchReference();
  }

  const byId = useMemo(() => new Map(ingredients.map((i) => [i.id, i])), [ingredients]);
  const saved = linesToSave(form.lines);
  const total = saved.reduce((s, l) => s + l.qty * l.unitCost, 0);
  const totalQty = saved.reduce((s, l) => s + l.qty, 0);
  const flaggedOf = (l: FormLine) => {
    const i = byId.get(l.ingredientId);
    return i ? priceCheck(typedNumber(l.unitCost), i.lastCost) : null;
  };

  const afterSave = () => {
    setReload((n) => n + 1);
    void useInventoryStore.getState().fetchAll(true);
    reloadStores("registers");
  };

  const confirm = async (answer: { paidAmount: number; method: string; registerId: string }) => {
    if (saving) return;
    setSaving(true);
    try {
      const { receiptId, earlier } = await receive(buildBody(form, answer));
      const next = {
        supplierId: form.supplierId,
        method: answer.method,
        registerId: answer.registerId,
      };
      localStorage.setItem(PREFS_KEY, JSON.stringify(next));
      setPrefs(next);
      const printNow = async () => {
        const stored = await stockReceiptsApi.getById(receiptId);
        await printReceipt(stored, answer.paidAmount, useInventoryStore.getState(), t, fmt);
      };
      toast({
        title: earlier
          ? t("inventory.recv.saved_earlier", "This receipt was already saved as {{reference}}.", {
              reference: earlier.reference,
            })
          : t("inventory.recv.success", "Stock received."),
        description: earlier
          ? t(
              "inventory.recv.saved_earlier_desc",
              "The changes made since were not saved: check it in the recent receipts and correct it there.",
            )
          : t("inventory.recv.print_offer", "Print reception note?"),
        action: (
          <Button size="sm" variant="outline" onClick={() => void printNow().catch(() => {})}>
            {t("inventory.recv.print_action", "Print")}
          </Button>
        ),
      });
      setCheckout(false);
      reset();
      afterSave();
    } catch (error) {
      const e = error as { response?: { data?: { code?: string } } };
      if (statusOf(error) === 409 && e.response?.data?.code === "reference_in_use") {
        toastError(
          t("common.error", "Error"),
          t(
            "inventory.recv.reference_in_use",
            "That receipt number is already used — a new one was proposed.",
          ),
        );
        setForm((f) => ({ ...f, refDirty: false }));
        const reference = await stockReceiptsApi.nextReference();
        setForm((f) => ({ ...f, reference }));
      } else if (statusOf(error) === 409 && e.response?.data?.code === "idempotency_key_reused") {
        // The key saved a receipt that could not be read back: the draft takes a new key, so a
        // further save is a receipt of its own rather than a refusal that never ends.
        toastError(
          t("common.error", "Error"),
          t(
            "inventory.recv.key_reused",
            "This draft was already saved as a receipt with other contents. Check the recent receipts before saving it again.",
          ),
        );
        setForm((f) => ({ ...f, idempotencyKey: newIdempotencyKey() }));
      } else showError(t, error);
    } finally {
      setSaving(false);
    }
  };

  const update = async () => {
    if (!editing || saving) return;
    if (!saved.length)
      return toastError(
        t("common.error", "Error"),
        t("inventory.recv.empty", "Add at least one ingredient line."),
      );
    setSaving(true);
    try {
      await editReceipt(editing.id, {
        items: saved,
        supplierId: form.supplierId,
        date: dayInstant(form.date),
        reference: form.reference,
        supplierRef: form.supplierRef,
        note: form.note,
        dueDate: dayInstant(form.dueDate),
      });
      toast({ title: t("inventory.recv.updated", "Receipt updated.") });
      reset();
      setReload((n) => n + 1);
      setTimeout(() => void useInventoryStore.getState().fetchAll(true), 300);
    } catch (error) {
      showError(t, error);
    } finally {
      setSaving(false);
    }
  };

  const load = (r: ReceiptRow, asCopy: boolean) => {
    setEditing(asCopy ? null : { id: r.id, paid: r.paid });
    setForm({
      supplierId: r.supplierId,
      date: asCopy ? dayOf(r.date) || today() : dayOf(r.date),
      dueDate: dayOf(r.dueDate),
      reference: asCopy ? "" : r.reference,
      refDirty: !asCopy,
      supplierRef: asCopy ? "" : r.supplierRef,
      note: r.note,
      lines: r.items.map((l) => ({
        key: lineKey(),
        ingredientId: l.ingredientId,
        qty: String(l.qty),
        unitCost: String(l.unitCost),
      })),
      idempotencyKey: newIdempotencyKey(),
    });
    if (asCopy) {
      void fetchReference();
      toast({ title: t("inventory.recv.duplicated", "Duplicated — review and receive.") });
    }
    // On a narrow screen the list stands below the form, out of sight of what was loaded.
    formRef.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });
  };

  const openCheckout = () => {
    if (!saved.length)
      return toastError(
        t("common.error", "Error"),
        t("inventory.recv.empty", "Add at least one ingredient line."),
      );
    setCheckout(true);
  };

  useEffect(() => {
    const keys = (e: KeyboardEvent) => {
      // The checkout and the receipt view own the keyboard while open.
      if (checkout || document.querySelector('[role="dialog"]')) return;
      const mod = e.ctrlKey || e.metaKey;
      if (mod && e.key === "Enter") {
        e.preventDefault();
        if (editing) void update();
        else openCheckout();
      } else if (mod && e.key.toLowerCase() === "k") {
        e.preventDefault();
        quickRef.current?.focus();
      } else if (e.key === "/" && !mod && !e.altKey && !typingTarget(document.activeElement)) {
        e.preventDefault();
        quickRef.current?.focus();
      }
    };
    window.addEventListener("keydown", keys);
    return () => window.removeEventListener("keydown", keys);
  });

  return (
    <div className="grid gap-4 lg:grid-cols-[2fr_1fr]" data-testid="receive-page">
      <div className="flex scroll-mt-4 flex-col gap-4" ref={formRef} data-testid="receive-form">
        <div>
          <h2 className="text-lg font-semibold">
            {editing
              ? t("inventory.recv.edit_title", "Edit Receipt")
              : t("inventory.recv.title", "Receive Stock")}
          </h2>
          <p className="text-sm text-muted-foreground">
            {t(
              "inventory.recv.desc",
              "Record purchased ingredients — stock and average cost update automatically.",
            )}
          </p>
        </div>
        <TitledCard
          title={t("inventory.recv.receipt_info", "Receipt Information")}
          contentClassName="grid gap-3 sm:grid-cols-2"
        >
          <Field
            label={t("inventory.recv.supplier", "Supplier")}
            hint={
              editing && editing.paid > 0
                ? t("inventory.recv.supplier_locked", "Supplier locked — this receipt has payments")
                : undefined
            }
          >
            <SearchableSelect
              id="receive-supplier"
              value={form.supplierId}
              onValueChange={chooseSupplier}
              clearable
              disabled={!!editing && editing.paid > 0}
              placeholder={t("inventory.recv.select_supplier", "Select supplier")}
              emptyText={t("inventory.recv.no_supplier", "No suppliers yet")}
              options={suppliers.map((s) => ({ value: s.id, label: s.name }))}
            />
          </Field>
          <Field label={t("inventory.recv.internal_ref", "Receipt #")}>
            <Input
              data-testid="receive-reference"
              value={form.reference}
              onChange={(e) => set({ reference: e.target.value, refDirty: true })}
            />
          </Field>
          <Field label={t("inventory.recv.supplier_invoice", "Supplier invoice no.")}>
            <Input
              value={form.supplierRef}
              placeholder={t(
                "inventory.recv.supplier_invoice_hint",
                "Optional — the supplier's own number",
              )}
              onChange={(e) => set({ supplierRef: e.target.value })}
            />
          </Field>
          <div className="grid grid-cols-2 gap-2">
            <Field label={t("inventory.recv.date", "Date")}>
              <DatePicker
                value={form.date ? new Date(`${form.date}T12:00:00`) : undefined}
                onChange={(d) =>
                  d &&
                  set({
                    date: dayOf(
                      new Date(d.getTime() - d.getTimezoneOffset() * 60000).toISOString(),
                    ),
                  })
                }
              />
            </Field>
            <Field label={t("inventory.recv.due_date", "Due Date")}>
              <DatePicker
                clearable
                value={form.dueDate ? new Date(`${form.dueDate}T12:00:00`) : undefined}
                onChange={(d) =>
                  set({
                    dueDate: d
                      ? dayOf(new Date(d.getTime() - d.getTimezoneOffset() * 60000).toISOString())
                      : "",
                  })
                }
              />
            </Field>
          </div>
          {supplier ? (
            <div
              className="grid grid-cols-3 gap-2 text-sm sm:col-span-2"
              data-testid="supplier-summary"
            >
              <p>
                {t("inventory.recv.outstanding", "Outstanding")}:{" "}
                <span className={summary.balance > 0 ? "text-destructive" : ""}>
                  {fmt(summary.balance)}
                </span>
              </p>
              <p>
                {t("inventory.recv.last_purchase", "Last purchase")}:{" "}
                {summary.lastPurchase
                  ? fmtDate(recordDate(summary.lastPurchase)!, "PP", language)
                  : t("inventory.recv.none_yet", "First purchase")}
              </p>
              <p>
                {t("inventory.recv.credit_available", "Credit available")}:{" "}
                {supplier.creditLimit > 0 ? fmt(supplier.creditLimit - summary.balance) : "—"}
              </p>
            </div>
          ) : null}
        </TitledCard>
        <Card>
          <CardHeader>
            <CardTitle>{t("inventory.recv.ingredients", "Ingredients")}</CardTitle>
            <p className="text-xs text-muted-foreground">
              {t("inventory.recv.kbd_checkout", "Ctrl+Enter — checkout")}
            </p>
          </CardHeader>
          <CardContent className="flex flex-col gap-2">
            <ReceiveLines
              lines={form.lines}
              onLinesChange={(lines) => set({ lines })}
              ingredients={ingredients}
              byId={byId}
              quickRef={quickRef}
            />
          </CardContent>
        </Card>
      </div>
      <div className="flex flex-col gap-4">
        <TitledCard
          title={t("inventory.recv.summary", "Summary")}
          contentClassName="flex flex-col gap-2 text-sm"
        >
          <p>
            {t("inventory.recv.item_count", "Items")}: {saved.length}
          </p>
          <p>
            {t("inventory.recv.total_qty", "Total Qty")}: {totalQty}
          </p>
          <p className="font-semibold">
            {t("inventory.recv.grand_total", "Total Value")}: {fmt(total)}
          </p>
          {editing ? (
            <>
              <Button
                data-testid="receive-update"
                loading={saving}
                disabled={!saved.length}
                onClick={() => void update()}
              >
                {t("inventory.recv.update", "Update Receipt")}
              </Button>
              <Button variant="outline" onClick={() => reset()}>
                {t("inventory.recv.cancel_edit", "Cancel edit")}
              </Button>
            </>
          ) : (
            <Button
              data-testid="receive-checkout-open"
              disabled={saving || !saved.length}
              onClick={openCheckout}
            >
              {t("inventory.recv.checkout", "Checkout")}
            </Button>
          )}
        </TitledCard>
        <RecentReceipts
          reloadSignal={reload}
          onEdit={(r) => load(r, false)}
          onDuplicate={(r) => load(r, true)}
          onCancelled={(r) => {
            if (editing?.id === r.id) reset();
            setReload((n) => n + 1);
          }}
        />
      </div>
      {checkout ? (
        <Suspense fallback={null}>
          <ReceiveCheckoutModal
            open={checkout}
            onOpenChange={setCheckout}
            total={Math.round(total * 100) / 100}
            supplierBalance={summary.balance}
            registers={registers}
            canPay={!!form.supplierId}
            reviewLines={saved.map((l, i) => ({
              name: byId.get(l.ingredientId)?.name ?? l.ingredientId,
              qty: l.qty,
              unitCost: l.unitCost,
              warn: !!flaggedOf(
                form.lines.filter((x) => x.ingredientId && typedNumber(x.qty) > 0)[i],
              )?.flagged,
            }))}
            supplierName={supplier?.name ?? ""}
            reference={form.reference}
            defaultMethod={prefs.method}
            defaultRegisterId={prefs.registerId}
            saving={saving}
            onConfirm={(a) => void confirm(a)}
          />
        </Suspense>
      ) : null}
    </div>
  );
}
