import { Pencil, Plus, Trash2, Truck } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Link, useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useDeleteGuard } from "../shell/deleteGuard/useDeleteGuard";
import { BottomNav } from "../shell/header/BottomNav";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useCurrency } from "../format";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import {
  BackButton,
  Badge,
  Button,
  LabelledTable,
  SearchInput,
  Select,
  Skeleton,
  TableCell,
  TableRow,
} from "../ui";
import { readAll } from "./inventoryApi";
import type { Supplier } from "./inventoryRecords";
import { InventoryAccessGate, useInventoryLive } from "./InventoryShell";
import { supplierBalances } from "./stockMath";
import { PAYMENT_TERMS, SupplierDialog } from "./SupplierDialog";
import { accountPath, SupplierCards } from "./SupplierCards";
import { useInventoryStore } from "./useInventoryStore";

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
  const mobile = useIsMobile();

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
        <BackButton onClick={() => navigate("/inventory")} label={t("common.go_back", "Go Back")} />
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
      ) : mobile ? (
        <SupplierCards
          suppliers={shown}
          balances={balances}
          terms={terms}
          manage={manage}
          onEdit={setEditing}
          onDelete={remove}
        />
      ) : (
        <LabelledTable
          labels={[
            t("inventory.sup.col_avatar", "Supplier"),
            t("inventory.sup.name", "Name"),
            t("inventory.sup.phone", "Phone"),
            t("inventory.sup.col_status", "Status"),
            t("inventory.sup.col_balance", "Balance"),
            t("inventory.sup.terms", "Payment Terms"),
            t("inventory.sup.col_actions", "Actions"),
          ]}
        >
          {shown.map((s) => (
            <TableRow key={s.id} data-testid="supplier-row">
              <TableCell>
                <Truck className="size-5" aria-hidden="true" />
              </TableCell>
              <TableCell>
                <Link className="font-medium underline" to={accountPath(s)}>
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
                {balances.has(s.id) ? fmt(balances.get(s.id)!) : <Skeleton className="h-4 w-16" />}
              </TableCell>
              <TableCell>{terms(s.paymentTerms)}</TableCell>
              <TableCell>
                <div className="flex gap-1">
                  <Link className="text-sm underline" to={accountPath(s)}>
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
        </LabelledTable>
      )}
      <div className="flex items-center justify-between text-sm">
        <span data-testid="suppliers-count">
          {mobile
            ? `${list.length} ${t("inventory.sup.title", "Suppliers")}`
            : t(
                "customers.pagination.showing",
                "Showing {{start}} to {{end}} of {{total}} entries",
                {
                  start: list.length ? (page - 1) * PAGE + 1 : 0,
                  end: Math.min(page * PAGE, list.length),
                  total: list.length,
                },
              )}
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
