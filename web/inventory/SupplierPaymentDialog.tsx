import { format } from "date-fns";
import { useEffect, useState } from "react";
import { recordDate } from "../shell/recordFields";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { Field, FormDialog, Input, Select } from "../ui";
import type { StockReceipt } from "./inventoryRecords";
import { saveWithToast } from "./pageParts";
import { RegisterSelect } from "./RegisterSelect";
import { METHOD_LABELS } from "./supplierAccount";
import { typedNumber } from "./stockMath";
import { applyToOpen, EPSILON, recordSupplierPayment } from "./supplierPayments";
import { SaveFooter } from "./SaveFooter";

/** A payment applied to the oldest open purchases first; what is left stays on account. */
export function SupplierPaymentDialog({
  open,
  onOpenChange,
  supplierId,
  receipts,
  paid,
  onDone,
}: {
  open: boolean;
  onOpenChange: (o: boolean) => void;
  supplierId: string;
  receipts: StockReceipt[];
  paid: Map<string, number>;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const registers = useCashRegisterStore((s) => s.registers);
  const [amount, setAmount] = useState("");
  const [method, setMethod] = useState("cash");
  const [registerId, setRegisterId] = useState("");
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) {
      setAmount("");
      setMethod("cash");
      setNote("");
    }
  }, [open]);
  const open_ = receipts
    .filter((r) => r.status !== "cancelled" && r.totalValue - (paid.get(r.id) ?? 0) > EPSILON)
    .sort((a, b) => ((a.date || a.created) < (b.date || b.created) ? -1 : 1));
  const a = Math.max(0, typedNumber(amount));
  const { applied, onAccount } = applyToOpen(
    a,
    open_.map((r) => ({ id: r.id, open: r.totalValue - (paid.get(r.id) ?? 0) })),
  );
  const save = async () => {
    if (saving || !(a > 0) || !registerId) return;
    setSaving(true);
    await saveWithToast(
      t,
      () =>
        recordSupplierPayment({
          supplierId,
          amount: a,
          method,
          registerId,
          note,
          allocations: applied.filter((x) => x.amount > EPSILON),
        }),
      t("inventory.supdetail.pay.success", "Payment recorded."),
      () => {
        onOpenChange(false);
        onDone();
      },
    );
    setSaving(false);
  };
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      data-testid="payment-dialog"
      title={t("inventory.supdetail.pay.title", "Record Supplier Payment")}
    >
      <Field label={t("inventory.supdetail.pay.amount", "Amount")}>
        <Input
          data-testid="payment-amount"
          inputMode="decimal"
          value={amount}
          onChange={(e) => setAmount(e.target.value)}
        />
      </Field>
      <Field label={t("inventory.supdetail.pay.method", "Method")}>
        <Select
          value={method}
          onValueChange={setMethod}
          options={["cash", "card", "ewallet"].map((m) => ({
            value: m,
            label: t(`inventory.recv.method.${m}`, METHOD_LABELS[m]),
          }))}
        />
      </Field>
      <Field label={t("inventory.supdetail.pay.register", "Cash Register")}>
        <RegisterSelect
          registers={registers.filter((r) => r.status === "active")}
          method={method}
          value={registerId}
          onChange={setRegisterId}
        />
      </Field>
      <Field label={t("inventory.supdetail.pay.note", "Note")}>
        <Input value={note} onChange={(e) => setNote(e.target.value)} />
      </Field>
      <p className="font-medium">{t("inventory.supdetail.pay.allocate", "Apply to invoices")}</p>
      {!open_.length ? (
        <p className="text-sm">
          {t("inventory.supdetail.pay.no_open", "No open invoices — kept as on-account credit.")}
        </p>
      ) : (
        open_.map((r, i) => (
          <p key={r.id} className="text-sm">
            {r.reference || (r.date ? format(recordDate(r.date)!, "MMM d") : r.id.slice(-5))}:{" "}
            {fmt(r.totalValue - (paid.get(r.id) ?? 0))} →{" "}
            <span className={applied[i].amount > 0 ? "font-semibold" : ""}>
              {fmt(applied[i].amount)}
            </span>
          </p>
        ))
      )}
      {onAccount > EPSILON ? (
        <p className="text-sm">
          {t("inventory.supdetail.pay.on_account", "On-account credit: {{amount}}", {
            amount: fmt(onAccount),
          })}
        </p>
      ) : null}
      <SaveFooter
        testId="payment-save"
        saving={saving}
        disabled={!(a > 0) || !registerId}
        label={t("inventory.supdetail.pay.save", "Record Payment")}
        onCancel={() => onOpenChange(false)}
        onSave={() => void save()}
      />
    </FormDialog>
  );
}
