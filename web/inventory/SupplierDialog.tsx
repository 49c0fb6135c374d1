// Adding and editing a supplier; its payment terms set the due days the receive screen uses.
import { useEffect, useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Field, FormDialog, Input, Select } from "../ui";
import type { Supplier } from "./inventoryRecords";
import { saveWithToast } from "./pageParts";
import { typedNumber } from "./stockMath";
import { useInventoryStore } from "./useInventoryStore";
import { SaveFooter } from "./SaveFooter";

export const PAYMENT_TERMS = [
  ["cash", 0, "Cash"],
  ["net7", 7, "Net 7"],
  ["net15", 15, "Net 15"],
  ["net30", 30, "Net 30"],
  ["net60", 60, "Net 60"],
] as const;
export const dueDaysOf = (terms: string) => PAYMENT_TERMS.find(([v]) => v === terms)?.[1] ?? 0;
export function SupplierDialog({
  supplier,
  onClose,
}: {
  supplier: Supplier | "new" | null;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const empty = {
    name: "",
    phone: "",
    email: "",
    contactPerson: "",
    address: "",
    note: "",
    paymentTerms: "cash",
    creditLimit: "",
    openingBalance: "",
  };
  const [form, setForm] = useState(empty);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!supplier) return;
    setForm(
      supplier === "new"
        ? empty
        : {
            name: supplier.name,
            phone: supplier.phone,
            email: supplier.email,
            contactPerson: supplier.contactPerson,
            address: supplier.address,
            note: supplier.note,
            paymentTerms: supplier.paymentTerms || "cash",
            creditLimit: supplier.creditLimit ? String(supplier.creditLimit) : "",
            openingBalance: supplier.openingBalance ? String(supplier.openingBalance) : "",
          },
    );
    // A new opening fills the form again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [supplier]);
  const set = (patch: Partial<typeof empty>) => setForm((f) => ({ ...f, ...patch }));
  const save = async () => {
    if (!form.name.trim() || saving || !supplier) return;
    setSaving(true);
    const fields = {
      name: form.name.trim(),
      phone: form.phone.trim(),
      email: form.email.trim(),
      contactPerson: form.contactPerson.trim(),
      address: form.address.trim(),
      note: form.note.trim(),
      paymentTerms: form.paymentTerms,
      paymentDueDays: dueDaysOf(form.paymentTerms),
      creditLimit: typedNumber(form.creditLimit),
      openingBalance: typedNumber(form.openingBalance),
    };
    const store = useInventoryStore.getState();
    await saveWithToast(
      t,
      () =>
        supplier === "new" ? store.addSupplier(fields) : store.updateSupplier(supplier.id, fields),
      t("inventory.sup.saved", "Supplier saved."),
      onClose,
    );
    setSaving(false);
  };
  const text = (key: keyof typeof empty, label: string, testId?: string) => (
    <Field label={label} required={key === "name"}>
      <Input
        data-testid={testId}
        value={form[key]}
        onChange={(e) => set({ [key]: e.target.value })}
      />
    </Field>
  );
  return (
    <FormDialog
      open={!!supplier}
      onOpenChange={(o) => !o && onClose()}
      data-testid="supplier-dialog"
      title={
        supplier === "new"
          ? t("inventory.sup.add", "Add Supplier")
          : t("inventory.sup.edit", "Edit Supplier")
      }
    >
      <div className="grid gap-3 sm:grid-cols-2">
        {text("name", t("inventory.sup.name", "Name"), "supplier-name")}
        {text("phone", t("inventory.sup.phone", "Phone"))}
        {text("email", t("inventory.sup.email", "Email"))}
        {text("contactPerson", t("inventory.sup.contact", "Contact Person"))}
        {text("address", t("inventory.sup.address", "Address"))}
        {text("note", t("inventory.sup.notes", "Notes"))}
        <Field label={t("inventory.sup.terms", "Payment Terms")}>
          <Select
            value={form.paymentTerms}
            onValueChange={(paymentTerms) => set({ paymentTerms })}
            options={PAYMENT_TERMS.map(([v, , label]) => ({
              value: v,
              label: t(`inventory.sup.terms.${v}`, label),
            }))}
          />
        </Field>
        {text("creditLimit", t("inventory.sup.credit_limit", "Credit Limit"))}
        {text("openingBalance", t("inventory.sup.opening_balance", "Opening Balance"))}
      </div>
      <SaveFooter
        testId="supplier-save"
        saving={saving}
        disabled={!form.name.trim()}
        onCancel={onClose}
        onSave={() => void save()}
      />
    </FormDialog>
  );
}
