import type { CashRegister } from "../../cash/useCashRegisterStore";
import { useTranslation } from "../../i18n/translation";
import { useSubmitOnce } from "../../shell/useSubmitOnce";
import {
  Button,
  Field,
  FormDialog,
  Input,
  Select,
  entryProblem,
  useNumberEntryMessage,
} from "../../ui";

export interface PaymentDraft {
  id: string;
  orderId: string;
  amount: string;
  method: string;
  note: string;
  destinationId: string;
}

/** The first register taking the method, else none. */
export const registerFor = (registers: readonly CashRegister[], method: string) =>
  registers.find((r) => r.accept.includes(method))?.id ?? "";

export function PaymentDialog({
  draft,
  onChange,
  onClose,
  onSave,
  busy,
  registers,
}: {
  draft: PaymentDraft | null;
  onChange: (draft: PaymentDraft) => void;
  onClose: () => void;
  onSave: () => Promise<unknown> | void;
  busy: boolean;
  registers: readonly CashRegister[];
}) {
  const { t } = useTranslation();
  const explain = useNumberEntryMessage();
  const once = useSubmitOnce();
  if (!draft) return null;
  const editing = !!draft.id;
  const taking = registers.filter((r) => r.accept.includes(draft.method));
  return (
    <FormDialog
      onOpenChange={(open) => !open && onClose()}
      data-testid="payment-dialog"
      title={
        editing
          ? t("financial.dialog.edit_payment", "Edit Payment")
          : t("financial.dialog.new_payment", "New Payment")
      }
      description={
        <>
          {editing
            ? t("financial.dialog.edit_description", "Update payment details.")
            : t("financial.dialog.new_description", "Add a manual payment record.")}{" "}
          {t("financial.dialog.balance_recalc", "Balance will recalculate automatically.")}
        </>
      }
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("financial.dialog.cancel", "Cancel")}
          </Button>
          <Button
            onClick={() => once.run(onSave)}
            disabled={busy || once.busy || !draft.destinationId}
            data-testid="payment-save"
          >
            {busy || once.busy
              ? t("financial.dialog.saving", "Saving...")
              : editing
                ? t("financial.dialog.save", "Save Changes")
                : t("financial.actions.add_payment", "Add Payment")}
          </Button>
        </>
      }
    >
      <Field
        label={t("financial.dialog.amount", "Amount")}
        error={explain(entryProblem(draft.amount, { decimals: 2, positive: true }))}
      >
        <Input
          name="payment-amount"
          inputMode="decimal"
          value={draft.amount}
          onChange={(e) => onChange({ ...draft, amount: e.target.value })}
        />
      </Field>
      <Field label={t("financial.dialog.method", "Method")}>
        <Select
          value={draft.method}
          onValueChange={(method) =>
            onChange({ ...draft, method, destinationId: registerFor(registers, method) })
          }
          options={[
            { value: "cash", label: t("common.cash", "Cash") },
            { value: "card", label: t("common.card", "Card") },
            { value: "ewallet", label: t("common.ewallet", "E-Wallet") },
          ]}
        />
      </Field>
      <Field label={t("financial.dialog.cash_register", "Cash Register")}>
        {taking.length ? (
          <Select
            value={draft.destinationId || undefined}
            placeholder={t("financial.dialog.select_register", "Select a register")}
            onValueChange={(destinationId) => onChange({ ...draft, destinationId })}
            options={taking.map((r) => ({ value: r.id, label: r.name }))}
          />
        ) : (
          <p className="text-sm text-muted-foreground">
            {t("financial.dialog.no_registers", "No registers for this method")}
          </p>
        )}
      </Field>
      <Field label={t("financial.dialog.note", "Note")}>
        <Input
          name="payment-note"
          value={draft.note}
          placeholder={t("financial.dialog.note_placeholder", "Payment reference, etc.")}
          onChange={(e) => onChange({ ...draft, note: e.target.value })}
        />
      </Field>
    </FormDialog>
  );
}
