import { useCallback, useEffect, useMemo, useState } from "react";
import { Link, useSearchParams } from "react-router";
import { recordDate } from "../shell/recordFields";
import { saveTextFile } from "../catalogue/menuTools";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { printSupplierStatement } from "../customers/statements/statementTicket";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { useCurrency } from "../format";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import {
  Button,
  DateRangePicker,
  Select,
  Spinner,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import { stockReceiptsApi } from "./inventoryApi";
import type { StockReceipt } from "./inventoryRecords";
import { InventoryShell } from "./InventoryShell";
import { showError } from "./pageParts";
import { printReceipt } from "./receiptPrint";
import { buildLedger, statementCsv, statementFileName, type LedgerEntry } from "./stockMath";
import {
  accountFigures,
  accountFilter,
  filtersLabel,
  hasFilters,
  KIND_LABELS,
  METHOD_LABELS,
  NO_FILTERS,
  type AccountFilters,
} from "./supplierAccount";
import {
  AccountOverview,
  FinancialHistory,
  PurchaseHistory,
  type AccountNames,
  type PurchaseRow,
} from "./SupplierAccountViews";
import { SupplierPaymentDialog } from "./SupplierPaymentDialog";
import {
  balanceOf,
  getReceiptsPaidMap,
  paymentStatusOf,
  supplierPaymentsApi,
  voidSupplierPayment,
  type SupplierPayment,
} from "./supplierPayments";
import { printStatementPage } from "./supplierStatement";
import { useInventoryStore } from "./useInventoryStore";
import { loadMissingStores } from "../shell/sync/storeLoads";

// Radix selects take no empty value: this one stands for "all" in the filter bar.
const ALL = "all";

export default function SupplierAccountPage() {
  return (
    <InventoryShell>
      <Account />
    </InventoryShell>
  );
}

function Account() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const [params] = useSearchParams();
  const id = params.get("id") ?? "";
  const { suppliers, ingredients } = useInventoryStore();
  const registers = useCashRegisterStore((s) => s.registers);
  const { users, currentUser } = useUserStore();
  const supplier = suppliers.find((s) => s.id === id);
  const [data, setData] = useState<{
    receipts: StockReceipt[];
    payments: SupplierPayment[];
    paid: Map<string, number>;
  } | null>(null);
  const [filters, setFilters] = useState<AccountFilters>(NO_FILTERS);
  const [paying, setPaying] = useState(false);
  const manage = check("inventory.suppliers.manage") || check("inventory.edit");

  const load = useCallback(async () => {
    if (!id) return;
    setData(null);
    try {
      const [receipts, payments] = await Promise.all([
        stockReceiptsApi.getBySupplier(id),
        supplierPaymentsApi.getBySupplier(id),
      ]);
      setData({ receipts, payments, paid: await getReceiptsPaidMap(receipts.map((r) => r.id)) });
    } catch {
      setData({ receipts: [], payments: [], paid: new Map() });
    }
  }, [id]);
  useEffect(() => void load(), [load]);
  useEffect(() => {
    loadMissingStores("registers", "users");
  }, []);

  const names: AccountNames = useMemo(
    () => ({
      user: (uid) => {
        if (!uid) return "";
        const u = users.find((x) => x.id === uid);
        return u ? u.name || u.username || uid : uid.slice(-5);
      },
      register: (rid) =>
        rid
          ? (registers.find((r) => r.id === rid && r.status === "active")?.name ?? rid.slice(-5))
          : "",
      method: (m) => t(`inventory.recv.method.${m}`, METHOD_LABELS[m] ?? m),
      kind: (e) => t(`inventory.supdetail.kind.${e.kind}`, KIND_LABELS[e.kind]),
    }),
    [users, registers, t],
  );
  const ledger = useMemo(
    () =>
      data && supplier ? buildLedger(supplier.openingBalance, data.receipts, data.payments) : [],
    [data, supplier],
  );
  const filtered = useMemo(() => ledger.filter(accountFilter(filters)), [ledger, filters]);
  const figures = useMemo(() => accountFigures(filtered), [filtered]);
  const purchases: PurchaseRow[] = useMemo(
    () =>
      filtered
        .filter((e) => e.kind === "receipt")
        .reverse()
        .map((entry) => {
          const paid = data?.paid.get(entry.id) ?? 0;
          return { entry, paid, status: paymentStatusOf(entry.receipt!, paid) };
        }),
    [filtered, data],
  );

  if (!id || (!supplier && suppliers.length))
    return <p>{t("inventory.sup.empty_title", "No suppliers yet")}</p>;
  if (!supplier) return <Spinner />;

  const balance = data ? balanceOf(supplier, data.receipts, data.payments) : 0;
  const label = filtersLabel(filters, names);

  const exportCsv = async () => {
    const csv = statementCsv(filtered, names);
    const saved = await saveTextFile(
      csv,
      statementFileName(supplier.name),
      "text/csv;charset=utf-8",
    );
    if (!saved.ok) showError(t, new Error(saved.message));
  };
  const printSheet = async () => {
    await printStatementPage({
      rtl: isRightToLeft(language),
      supplierName: supplier.name,
      title: t("inventory.supdetail.tab.financial", "Financial History"),
      filters: label ? { label: t("inventory.supdetail.filters", "Filters"), value: label } : null,
      user: { label: t("common.user", "User"), value: currentUser?.name || "Unknown" },
      balance: {
        label: t("inventory.supdetail.outstanding", "Outstanding Balance"),
        value: fmt(balance),
      },
      entries: filtered,
      names: { ...names, cancelled: t("inventory.recv.status.cancelled", "Cancelled") },
    });
  };
  const printStatement = () => {
    const from = filters.range?.from;
    void printSupplierStatement(
      {
        rows: filtered.map((e) => ({
          id: e.id,
          date: recordDate(e.date)!,
          type: e.debit > 0 ? ("order" as const) : ("payment" as const),
          description: names.kind(e) + (e.reference ? ` ${e.reference}` : ""),
          amount: e.debit > 0 ? e.debit : e.credit,
          totalPaid: 0,
          balance: e.balance,
          status: e.cancelled ? ("cancelled" as const) : ("completed" as const),
        })),
        period: from ? { from, to: filters.range?.to ?? from } : undefined,
        totals: {
          charges: filtered.reduce((s, e) => s + e.debit, 0),
          payments: filtered.reduce((s, e) => s + e.credit, 0),
          balance,
        },
      },
      {
        t,
        fmt,
        toast,
        supplierName: supplier.name,
        generatedBy: currentUser?.name,
        filtersLabel: label,
        fallback: printSheet,
      },
    );
  };
  const voidPayment = async (e: LedgerEntry) => {
    if (
      !window.confirm(
        t(
          "inventory.supdetail.void_confirm",
          "Void this payment? The amount returns to the register.",
        ),
      )
    )
      return;
    try {
      await voidSupplierPayment(e.id);
      toast({ title: t("inventory.supdetail.voided", "Payment voided.") });
      void load();
    } catch (error) {
      showError(t, error);
    }
  };
  const setFilter = (patch: Partial<AccountFilters>) => setFilters((f) => ({ ...f, ...patch }));
  const choice = (value: string) => (value === ALL ? "" : value);

  return (
    <div className="flex flex-col gap-3" data-testid="supplier-account">
      <div className="flex flex-wrap items-center gap-2">
        <Link className="text-sm underline" to="/inventory/suppliers">
          {t("inventory.common.back", "Back")}
        </Link>
        <h2 className="min-w-0 flex-1 text-lg font-semibold">
          {supplier.name}{" "}
          <span className="text-sm text-muted-foreground">
            {[supplier.phone, supplier.email].filter(Boolean).join(" · ")}
          </span>
        </h2>
        {check("reports.export") ? (
          <Button variant="outline" data-testid="statement-export" onClick={() => void exportCsv()}>
            {t("inventory.reports.export", "Export")}
          </Button>
        ) : null}
        {check("inventory.view") ? (
          <Button variant="outline" data-testid="statement-print" onClick={printStatement}>
            {t("inventory.supdetail.print_statement", "Print Statement")}
          </Button>
        ) : null}
        {manage ? (
          <Button data-testid="record-payment" onClick={() => setPaying(true)}>
            {t("inventory.supdetail.record_payment", "Record Payment")}
          </Button>
        ) : null}
      </div>
      <div className="flex flex-wrap items-center gap-2" data-testid="account-filters">
        <DateRangePicker value={filters.range} onChange={(range) => setFilter({ range })} />
        <Select
          aria-label={t("inventory.supdetail.register", "Cash Register")}
          value={filters.registerId || ALL}
          onValueChange={(v) => setFilter({ registerId: choice(v) })}
          options={[
            { value: ALL, label: t("inventory.supdetail.all_registers", "All Registers") },
            ...registers
              .filter((r) => r.status === "active")
              .map((r) => ({ value: r.id, label: r.name })),
          ]}
        />
        <Select
          aria-label={t("inventory.supdetail.method", "Method")}
          value={filters.method || ALL}
          onValueChange={(v) => setFilter({ method: choice(v) })}
          options={[
            { value: ALL, label: t("inventory.supdetail.all_methods", "All Methods") },
            ...Object.keys(METHOD_LABELS).map((m) => ({ value: m, label: names.method(m) })),
          ]}
        />
        <Select
          aria-label={t("inventory.supdetail.user", "User")}
          value={filters.userId || ALL}
          onValueChange={(v) => setFilter({ userId: choice(v) })}
          options={[
            { value: ALL, label: t("inventory.supdetail.all_users", "All Users") },
            ...users.map((u) => ({ value: u.id, label: u.name || u.username || u.id })),
          ]}
        />
        {hasFilters(filters) ? (
          <Button variant="ghost" onClick={() => setFilters(NO_FILTERS)}>
            {t("inventory.supdetail.clear_filters", "Clear")}
          </Button>
        ) : null}
      </div>
      <Tabs defaultValue="overview">
        <TabsList>
          <TabsTrigger value="overview">
            {t("inventory.supdetail.tab.overview", "Overview")}
          </TabsTrigger>
          <TabsTrigger value="purchases">
            {t("inventory.supdetail.tab.purchases", "Purchase History")}
          </TabsTrigger>
          <TabsTrigger value="financial">
            {t("inventory.supdetail.tab.financial", "Financial History")}
          </TabsTrigger>
        </TabsList>
        <TabsContent value="overview">
          {!data ? (
            <Spinner />
          ) : (
            <AccountOverview
              balance={balance}
              creditLimit={supplier.creditLimit}
              figures={figures}
              names={names}
            />
          )}
        </TabsContent>
        <TabsContent value="purchases" className="overflow-x-auto">
          {!data ? (
            <Spinner />
          ) : (
            <PurchaseHistory
              rows={purchases}
              names={names}
              onPrint={
                check("inventory.view")
                  ? (row) =>
                      void printReceipt(
                        row.entry.receipt!,
                        row.paid,
                        { suppliers, ingredients },
                        t,
                        fmt,
                      )
                  : undefined
              }
            />
          )}
        </TabsContent>
        <TabsContent value="financial" className="overflow-x-auto">
          {!data ? (
            <Spinner />
          ) : (
            <FinancialHistory
              entries={[...filtered].reverse()}
              names={names}
              onVoid={manage ? (e) => void voidPayment(e) : undefined}
            />
          )}
        </TabsContent>
      </Tabs>
      <SupplierPaymentDialog
        open={paying}
        onOpenChange={setPaying}
        supplierId={supplier.id}
        receipts={data?.receipts ?? []}
        paid={data?.paid ?? new Map()}
        onDone={() => void load()}
      />
    </div>
  );
}
