import { ArrowLeft, Pencil, Plus, Trash2, Truck } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Link, useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useDeleteGuard } from "../shell/deleteGuard/useDeleteGuard";
import { BottomNav } from "../shell/header/BottomNav";
import { useCurrency } from "../shell/format";
import { isRightToLeft, useTranslation } from "../shell/i18n";
import { toast } from "../shell/providers/toast";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Field,
  Input,
  SearchInput,
  Select,
  Skeleton,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
} from "../ui";
import { readAll } from "./inventoryApi";
import type { Supplier } from "./inventoryRecords";
import { InventoryAccessGate, useInventoryLive } from "./InventoryShell";
import { showError } from "./pageParts";
import { supplierBalances, typedNumber } from "./stockMath";
import { useInventoryStore } from "./useInventoryStore";

export const PAYMENT_TERMS = [
  ["cash", 0, "Cash"],
  ["net7", 7, "Net 7"],
  ["net15", 15, "Net 15"],
  ["net30", 30, "Net 30"],
  ["net60", 60, "Net 60"],
] as const;
export const dueDaysOf = (terms: string) => PAYMENT_TERMS.find(([v]) => v === terms)?.[1] ?? 0;
const PAGE = 10;

export default function SuppliersPage() {
  const { language } = useTranslation();
  useInventoryLive();
  return (
    <div className="flex min-h-screen flex-col" dir={isRightToLeft(language) ? "rtl" : "ltr"}>
      <InventoryAccessGate>
        <Suppliers />
      </InventoryAccessGate>
      <BottomNav />
    </div>
  );
}

function Suppliers() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const navigate = useNavigate();
  const { check } = usePermission();
  const manage = check("inventory.suppliers.manage") || check("inventory.edit");
  const { suppliers, isLoading } = useInventoryStore();
  const [figures, setFigures] = useState<{
    receipts: Record<string, unknown>[];
    payments: Record<string, unknown>[];
  } | null>(null);
  const [query, setQuery] = useState("");
  const [status, setStatus] = useState("all");
  const [page, setPage] = useState(1);
  const [editing, setEditing] = useState<Supplier | "new" | null>(null);
  const { attempt, dialog } = useDeleteGuard();

  useEffect(() => {
    const rows = (collection: string, fields: string) =>
      readAll(collection, { filter: 'status != "cancelled"', fields }).catch(() => []);
    void Promise.all([
      rows("stock_receipts", "supplier_id,total_value"),
      rows("supplier_payments", "supplier_id,amount"),
    ]).then(([receipts, payments]) => setFigures({ receipts, payments }));
  }, []);
  const balances = useMemo(
    () =>
      figures
        ? supplierBalances(suppliers, figures.receipts, figures.payments)
        : new Map<string, number>(),
    [figures, suppliers],
  );
  const q = query.trim().toLowerCase();
  const list = suppliers
    .filter(
      (s) =>
        !q || [s.name, s.contactPerson, s.phone, s.email].some((v) => v.toLowerCase().includes(q)),
    )
    .filter((s) => status === "all" || (status === "active") === s.isActive)
    .sort((a, b) => a.name.localeCompare(b.name, language));
  const pages = Math.max(1, Math.ceil(list.length / PAGE));
  const shown = list.slice((page - 1) * PAGE, page * PAGE);
  const remove = (s: Supplier) => {
    if (!window.confirm(t("inventory.sup.delete_confirm", "Delete this supplier?"))) return;
    void attempt({
      remove: () => useInventoryStore.getState().deleteSupplier(s.id),
      deactivate: () => useInventoryStore.getState().updateSupplier(s.id, { isActive: false }),
    });
  };
  const terms = (v: string) => {
    const found = PAYMENT_TERMS.find(([x]) => x === v);
    return found ? t(`inventory.sup.terms.${found[0]}`, found[2]) : "—";
  };

  return (
    <div className="flex flex-col gap-3 p-4" data-testid="suppliers-page">
      <div className="flex items-center gap-3">
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("common.go_back", "Go Back")}
          onClick={() => navigate("/inventory")}
        >
          <ArrowLeft className="rtl:rotate-180" aria-hidden="true" />
        </Button>
        <div className="flex-1">
          <h1 className="text-lg font-semibold">{t("inventory.sup.title", "Suppliers")}</h1>
          <p className="text-sm text-muted-foreground">
            {t("inventory.sup.subtitle", "Manage your supplier directory")}
          </p>
        </div>
        {manage ? (
          <Button data-testid="add-supplier" onClick={() => setEditing("new")}>
            <Plus aria-hidden="true" /> {t("inventory.sup.add", "Add Supplier")}
          </Button>
        ) : null}
      </div>
      <div className="flex flex-wrap gap-2">
        <SearchInput
          className="max-w-sm flex-1"
          value={query}
          placeholder={t("inventory.sup.search_placeholder", "Search suppliers...")}
          onChange={(e) => {
            setQuery(e.target.value);
            setPage(1);
          }}
        />
        <Select
          value={status}
          onValueChange={(v) => {
            setStatus(v);
            setPage(1);
          }}
          options={[
            { value: "all", label: t("inventory.sup.status_all", "All statuses") },
            { value: "active", label: t("inventory.ing.active", "Active") },
            { value: "inactive", label: t("inventory.sup.inactive", "Inactive") },
          ]}
        />
        {q || status !== "all" ? (
          <Button
            variant="ghost"
            onClick={() => {
              setQuery("");
              setStatus("all");
            }}
          >
            {t("customers.filters.clear", "Clear filters")}
          </Button>
        ) : null}
      </div>
      {isLoading && !suppliers.length ? (
        Array.from({ length: 6 }, (_, i) => <Skeleton key={i} className="h-10" />)
      ) : !shown.length ? (
        <p className="text-muted-foreground">
          {t("inventory.sup.empty_title", "No suppliers yet")}
        </p>
      ) : (
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>{t("inventory.sup.col_avatar", "Supplier")}</TableHead>
              <TableHead>{t("inventory.sup.name", "Name")}</TableHead>
              <TableHead>{t("inventory.sup.phone", "Phone")}</TableHead>
              <TableHead>{t("inventory.sup.col_status", "Status")}</TableHead>
              <TableHead>{t("inventory.sup.col_balance", "Balance")}</TableHead>
              <TableHead>{t("inventory.sup.terms", "Payment Terms")}</TableHead>
              <TableHead>{t("inventory.sup.col_actions", "Actions")}</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {shown.map((s) => (
              <TableRow key={s.id} data-testid="supplier-row">
                <TableCell>
                  <Truck className="size-5" aria-hidden="true" />
                </TableCell>
                <TableCell>
                  <Link
                    className="font-medium underline"
                    to={`/inventory/suppliers/view?id=${encodeURIComponent(s.id)}`}
                  >
                    {s.name}
                  </Link>
                  {s.contactPerson ? (
                    <p className="text-xs text-muted-foreground">{s.contactPerson}</p>
                  ) : null}
                </TableCell>
                <TableCell>{s.phone || "—"}</TableCell>
                <TableCell>
                  <Badge variant={s.isActive ? "success" : "secondary"}>
                    {s.isActive
                      ? t("inventory.ing.active", "Active")
                      : t("inventory.sup.inactive", "Inactive")}
                  </Badge>
                </TableCell>
                <TableCell data-testid="supplier-balance">
                  {balances.has(s.id) ? (
                    fmt(balances.get(s.id)!)
                  ) : (
                    <Skeleton className="h-4 w-16" />
                  )}
                </TableCell>
                <TableCell>{terms(s.paymentTerms)}</TableCell>
                <TableCell>
                  <div className="flex gap-1">
                    <Link
                      className="text-sm underline"
                      to={`/inventory/suppliers/view?id=${encodeURIComponent(s.id)}`}
                    >
                      {t("inventory.sup.view_details", "View Details")}
                    </Link>
                    {manage ? (
                      <>
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={t("inventory.common.delete", "Delete")}
                          onClick={() => remove(s)}
                        >
                          <Trash2 aria-hidden="true" />
                        </Button>
                        <Button
                          size="icon"
                          variant="ghost"
                          aria-label={t("inventory.sup.edit", "Edit Supplier")}
                          onClick={() => setEditing(s)}
                        >
                          <Pencil aria-hidden="true" />
                        </Button>
                      </>
                    ) : null}
                  </div>
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
      <div className="flex items-center justify-between text-sm">
        <span>
          {t("customers.pagination.showing", "Showing {{start}} to {{end}} of {{total}} entries", {
            start: list.length ? (page - 1) * PAGE + 1 : 0,
            end: Math.min(page * PAGE, list.length),
            total: list.length,
          })}
        </span>
        <div className="flex items-center gap-2">
          <Button
            size="sm"
            variant="outline"
            disabled={page <= 1}
            onClick={() => setPage(page - 1)}
          >
            ‹
          </Button>
          <span>
            {page} / {pages}
          </span>
          <Button
            size="sm"
            variant="outline"
            disabled={page >= pages}
            onClick={() => setPage(page + 1)}
          >
            ›
          </Button>
        </div>
      </div>
      <SupplierDialog supplier={editing} onClose={() => setEditing(null)} />
      {dialog}
    </div>
  );
}

function SupplierDialog({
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
    try {
      const store = useInventoryStore.getState();
      if (supplier === "new") await store.addSupplier(fields);
      else await store.updateSupplier(supplier.id, fields);
      toast({ title: t("inventory.sup.saved", "Supplier saved.") });
      onClose();
    } catch (error) {
      showError(t, error);
    } finally {
      setSaving(false);
    }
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
    <Dialog open={!!supplier} onOpenChange={(o) => !o && onClose()}>
      <DialogContent aria-describedby={undefined} data-testid="supplier-dialog">
        <DialogHeader>
          <DialogTitle>
            {supplier === "new"
              ? t("inventory.sup.add", "Add Supplier")
              : t("inventory.sup.edit", "Edit Supplier")}
          </DialogTitle>
        </DialogHeader>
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
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            {t("inventory.common.cancel", "Cancel")}
          </Button>
          <Button
            data-testid="supplier-save"
            loading={saving}
            disabled={!form.name.trim()}
            onClick={() => void save()}
          >
            {t("inventory.common.save", "Save")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
