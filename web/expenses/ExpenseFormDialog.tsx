import { Paperclip, Plus, X } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { useSubmitOnce } from "../shell/useSubmitOnce";
import {
  Button,
  DatePicker,
  Field,
  FormDialog,
  Input,
  SearchableSelect,
  Textarea,
  TimePicker,
  entryProblem,
  useNumberEntryMessage,
} from "../ui";
import { canSave, EXPENSE_AMOUNT, type ExpenseFormValues } from "./expensesPage";

export function ExpenseFormDialog({
  values,
  onChange,
  onClose,
  onSave,
  saving,
  categories,
  registers,
  onNewCategory,
}: {
  values: ExpenseFormValues | null;
  onChange: (values: ExpenseFormValues) => void;
  onClose: () => void;
  onSave: () => Promise<unknown> | void;
  saving: boolean;
  categories: readonly { id: string; name: string }[];
  registers: readonly { id: string; name: string }[];
  onNewCategory: () => void;
}) {
  const { t } = useTranslation();
  const explain = useNumberEntryMessage();
  const once = useSubmitOnce();
  if (!values) return null;
  const set = (patch: Partial<ExpenseFormValues>) => onChange({ ...values, ...patch });
  return (
    <FormDialog
      onOpenChange={(open) => !open && onClose()}
      data-testid="expense-form"
      title={
        values.id
          ? t("expenses.modal.edit_title", "Edit Expense")
          : t("expenses.modal.add_title", "Log New Expense")
      }
      description={t("expenses.modal.subtitle", "Amount is deducted from the selected register.")}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button
            onClick={() => once.run(onSave)}
            disabled={!canSave(values) || saving || once.busy}
            data-testid="expense-save"
          >
            {t("common.save", "Save")}
          </Button>
        </>
      }
    >
      <Field label={t("expenses.modal.name", "Description")}>
        <Input
          name="description"
          value={values.description}
          placeholder={t("expenses.modal.name_ph", "Brief description")}
          onChange={(e) => set({ description: e.target.value })}
        />
      </Field>
      <div className="grid gap-3 sm:grid-cols-3">
        <Field
          label={t("expenses.modal.amount", "Amount")}
          error={explain(entryProblem(values.amount, EXPENSE_AMOUNT))}
        >
          <Input
            name="amount"
            inputMode="decimal"
            value={values.amount}
            placeholder="0.00"
            onChange={(e) => set({ amount: e.target.value })}
          />
        </Field>
        <Field label={t("expenses.modal.time", "Time")}>
          <TimePicker value={values.time} onChange={(time) => set({ time })} />
        </Field>
        <Field label={t("expenses.modal.date", "Date")}>
          <DatePicker value={values.date} onChange={(date) => date && set({ date })} />
        </Field>
      </div>
      <div className="flex items-end gap-2">
        <Field label={t("expenses.modal.category", "Category")} className="flex-1">
          <SearchableSelect
            ariaLabel={t("expenses.modal.category", "Category")}
            value={values.categoryId}
            placeholder={t("expenses.modal.category_ph", "Select category…")}
            options={categories.map((c) => ({ value: c.id, label: c.name }))}
            onValueChange={(categoryId) => set({ categoryId })}
          />
        </Field>
        <Button
          type="button"
          variant="outline"
          size="icon"
          aria-label={t("expenses.categories.add", "Add Category")}
          onClick={onNewCategory}
        >
          <Plus className="size-4" aria-hidden="true" />
        </Button>
      </div>
      <Field label={t("expenses.modal.register", "Payment Source (Register)")}>
        <SearchableSelect
          ariaLabel={t("expenses.modal.register", "Payment Source (Register)")}
          value={values.sourceId}
          placeholder={t("expenses.modal.register_ph", "Select register…")}
          options={registers.map((r) => ({ value: r.id, label: r.name }))}
          onValueChange={(sourceId) => set({ sourceId })}
        />
      </Field>
      <Field label={t("expenses.modal.note", "Notes (optional)")}>
        <Textarea
          value={values.note}
          placeholder={t("expenses.modal.note_ph", "Additional details…")}
          onChange={(e) => set({ note: e.target.value })}
        />
      </Field>
      <div className="flex flex-col gap-1.5">
        <span className="text-sm font-medium">
          {t("expenses.modal.receipt", "Receipt (optional)")}
        </span>
        {values.receiptFile ? (
          <div className="flex items-center gap-2 text-sm">
            <Paperclip className="size-4" aria-hidden="true" />
            <span className="truncate">{values.receiptFile.name}</span>
            <Button
              type="button"
              variant="ghost"
              size="icon"
              aria-label={t("common.delete", "Delete")}
              onClick={() => set({ receiptFile: null })}
            >
              <X className="size-4" aria-hidden="true" />
            </Button>
          </div>
        ) : values.hasReceipt && !values.removeReceipt ? (
          <div className="flex items-center gap-2 text-sm">
            <Paperclip className="size-4" aria-hidden="true" />
            {t("expenses.modal.receipt_attached", "Receipt attached")}
            <ReceiptPicker
              label={t("expenses.modal.replace", "Replace")}
              onPick={(receiptFile) => set({ receiptFile })}
            />
            <Button
              type="button"
              variant="ghost"
              size="icon"
              aria-label={t("common.delete", "Delete")}
              onClick={() => set({ removeReceipt: true })}
            >
              <X className="size-4" aria-hidden="true" />
            </Button>
          </div>
        ) : (
          <ReceiptPicker
            label={t("expenses.modal.upload_receipt", "Upload receipt (image or PDF)")}
            onPick={(receiptFile) => set({ receiptFile })}
          />
        )}
      </div>
    </FormDialog>
  );
}

function ReceiptPicker({ label, onPick }: { label: string; onPick: (file: File) => void }) {
  return (
    <label className="cursor-pointer text-sm font-medium text-primary">
      {label}
      <input
        type="file"
        accept="image/*,application/pdf"
        className="sr-only"
        data-testid="receipt-input"
        onChange={(e) => {
          const file = e.target.files?.[0];
          if (file) onPick(file);
          e.target.value = "";
        }}
      />
    </label>
  );
}
