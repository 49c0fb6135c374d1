import { Download, FolderCog, MoreVertical, Plus, SlidersHorizontal } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { useBelowZeroQuestion } from "../cash/BelowZeroQuestion";
import { registerNegativeOf } from "../cash/registerNegative";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { printExpenseTicket } from "../customers/statements/eventTickets";
import { downloadBlob } from "../printing/pdfDocuments";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { messageOf } from "../shell/errorMessage";
import { Num, useCurrency } from "../format";
import { formatDateIn } from "../format/formatters";
import { BottomNav } from "../shell/header/BottomNav";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import {
  Button,
  Card,
  DeleteConfirmDialog,
  DialogTitle,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  PageHeader,
  Sheet,
  SheetContent,
} from "../ui";
import { CategoriesDialog, CategoryEditor, type CategoryDraft } from "./CategoriesDialog";
import { ExpenseDetailSheet } from "./ExpenseDetailSheet";
import { DateAndSearch, ExpenseSelects, QuickRangeChips } from "./ExpenseFilters";
import { ExpenseFormDialog } from "./ExpenseFormDialog";
import { ExpenseList } from "./ExpenseList";
import { expensesApi, type Expense, type ExpenseFilter, type ExpensesSummary } from "./expensesApi";
import {
  defaultExpenseFilter,
  emptyForm,
  expensesCsv,
  expensesCsvName,
  expenseTime,
  formAmount,
  formFrom,
  narrowedSelects,
  type ExpenseFormValues,
} from "./expensesPage";
import type { AuditContext } from "./expenseHistory";
import { useExpenseStore, type StoreCategory } from "./useExpenseStore";
import { loadMissingStores, reloadStores } from "../shell/sync/storeLoads";

const SEARCH_QUIET_MS = 300;
type Deleting =
  { kind: "expense"; expense: Expense } | { kind: "category"; category: StoreCategory };

/** The /expenses screen. */
export default function ExpensesPage() {
  const { t, language } = useTranslation();
  const navigate = useNavigate();
  const mobile = useIsMobile();
  const { fmt, symbol, position, space } = useCurrency();
  const { check } = usePermission();
  const categories = useExpenseStore((s) => s.categories);
  const storeExpenses = useExpenseStore((s) => s.expenses);
  const registers = useCashRegisterStore((s) => s.registers);
  const userName = useUserStore((s) => s.currentUser?.name ?? "");

  const [filter, setFilter] = useState<ExpenseFilter>(() => defaultExpenseFilter());
  const [search, setSearch] = useState("");
  const [items, setItems] = useState<Expense[]>([]);
  const [page, setPage] = useState(1);
  const [totalPages, setTotalPages] = useState(1);
  const [loading, setLoading] = useState(false);
  const [summary, setSummary] = useState<ExpensesSummary | null>(null);
  const [creators, setCreators] = useState<string[]>([]);
  const [form, setForm] = useState<ExpenseFormValues | null>(null);
  const [saving, setSaving] = useState(false);
  const [detail, setDetail] = useState<Expense | null>(null);
  const [categoriesOpen, setCategoriesOpen] = useState(false);
  const [draft, setDraft] = useState<CategoryDraft | null>(null);
  const [deleting, setDeleting] = useState<Deleting | null>(null);
  const [exporting, setExporting] = useState(false);
  const belowZero = useBelowZeroQuestion();
  const [filtersOpen, setFiltersOpen] = useState(false);
  const requests = useRef(0);

  const categoryOf = useCallback(
    (id: string) => categories.find((c) => c.id === id)?.name ?? "",
    [categories],
  );
  const registerOf = useCallback(
    (id: string) => registers.find((r) => r.id === id)?.name ?? "",
    [registers],
  );
  const audit = useMemo<AuditContext>(
    () => ({
      t,
      fmt,
      registerName: (id) => registerOf(id) || undefined,
      categoryName: (id) => categoryOf(id) || undefined,
    }),
    // The formatter is rebuilt each render; the currency settings say when its output changes.
    [t, symbol, position, space, registerOf, categoryOf],
  );
  const error = (title: string, e: unknown) =>
    toast({
      title,
      description: messageOf(e, t("common.error_occurred", "An error occurred")),
      variant: "destructive",
    });

  useEffect(() => {
    useExpenseStore
      .getState()
      .syncCategories()
      .catch(() => {});
    loadMissingStores("registers");
    expensesApi.getExpenseCreators().then(setCreators, () => setCreators([]));
  }, []);

  useEffect(() => {
    const timer = setTimeout(
      () => setFilter((f) => (f.search === search.trim() ? f : { ...f, search: search.trim() })),
      SEARCH_QUIET_MS,
    );
    return () => clearTimeout(timer);
  }, [search]);

  const load = useCallback(
    async (wanted: number) => {
      const n = ++requests.current;
      setLoading(true);
      if (wanted === 1)
        expensesApi.getExpensesSummary(filter).then(
          (s) => n === requests.current && setSummary(s),
          () => {},
        );
      try {
        const answer = await expensesApi.getExpensesPage(filter, wanted, 50, "-date");
        if (n !== requests.current) return;
        setItems((old) => (wanted === 1 ? answer.items : [...old, ...answer.items]));
        setPage(wanted);
        setTotalPages(answer.totalPages);
      } catch (e) {
        if (n === requests.current) error(t("common.error", "Error"), e);
      } finally {
        if (n === requests.current) setLoading(false);
      }
    },
    [filter, t],
  );
  useEffect(() => void load(1), [load]);

  const loadMore = useCallback(() => void load(page + 1), [load, page]);
  const mediumDate = useCallback(
    (value: unknown) => formatDateIn(language, value, { dateStyle: "medium" }),
    [language],
  );
  const changeFilter = (patch: Partial<ExpenseFilter>) => setFilter((f) => ({ ...f, ...patch }));
  const resetFilters = () => {
    setSearch("");
    setFilter(defaultExpenseFilter());
  };
  const allowed = (right: string, deniedKey: string, denied: string) => {
    if (check(right)) return true;
    toast({
      title: t("common.access_denied", "Access Denied"),
      description: t(deniedKey, denied),
      variant: "destructive",
    });
    return false;
  };

  const mayManageCategories = () =>
    allowed(
      "category_manage",
      "expenses.messages.denied_manage_cat",
      "You cannot manage categories.",
    );
  const newCategory = () =>
    mayManageCategories() && setDraft({ name: "", description: "", status: "active" });

  const save = async (confirmNegative = false): Promise<void> => {
    if (!form) return;
    const amount = formAmount(form);
    if (amount === null || !form.description.trim() || !form.categoryId || !form.sourceId) return;
    const fields = {
      categoryId: form.categoryId,
      amount,
      description: form.description.trim(),
      date: expenseTime(form.date, form.time),
      paymentMethod: "cash",
      recipient: form.recipient ?? "",
      sourceId: form.sourceId,
      note: form.note,
      receiptFile: form.receiptFile,
      confirmNegative,
    };
    setSaving(true);
    try {
      // The data server writes and moves the expense's cash movement in the same transaction.
      if (form.id)
        await useExpenseStore.getState().updateExpense({
          ...fields,
          id: form.id,
          createdBy: form.createdBy || userName,
          lastEditedBy: userName,
          removeReceipt: form.removeReceipt,
        });
      else await useExpenseStore.getState().addExpense({ ...fields, createdBy: userName });
      setForm(null);
      setDetail(null);
      void load(1);
      reloadStores("registers");
    } catch (e) {
      const figures = registerNegativeOf(e);
      if (!figures) error(t("expenses.messages.error_saving", "Error Saving Expense"), e);
      else if (await belowZero.ask(figures)) return await save(true);
    } finally {
      setSaving(false);
    }
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    try {
      if (deleting.kind === "expense") {
        await useExpenseStore.getState().deleteExpense(deleting.expense.id);
        toast({
          title: t("expenses.messages.success_delete", "Expense Deleted"),
          description: t("expenses.messages.success_delete_desc", "The expense has been removed."),
        });
        setDetail(null);
        void load(1);
        reloadStores("registers");
      } else {
        await useExpenseStore.getState().deleteCategory(deleting.category.id);
        toast({
          title: t("expenses.messages.success_cat_delete", "Category Deleted"),
          description: t(
            "expenses.messages.success_cat_delete_desc",
            "The category has been removed.",
          ),
        });
      }
      setDeleting(null);
    } catch (e) {
      error(t("common.error", "Error"), e);
      throw e;
    }
  };

  const saveCategory = async () => {
    if (!draft || !draft.name.trim()) return;
    try {
      const store = useExpenseStore.getState();
      if (draft.id) await store.updateCategory({ ...draft, id: draft.id });
      else {
        const id = await store.addCategory(draft);
        if (form) setForm({ ...form, categoryId: id });
      }
      setDraft(null);
    } catch (e) {
      error(t("common.error", "Error"), e);
    }
  };

  const exportCsv = async () => {
    if (exporting) return;
    setExporting(true);
    try {
      const all = await expensesApi.exportExpenses(filter, "-date");
      const csv = expensesCsv(all, categoryOf, registerOf);
      downloadBlob(new Blob([csv], { type: "text/csv;charset=utf-8;" }), expensesCsvName());
      toast({
        title: t("expenses.messages.export_done", "Exported {{count}} expenses", {
          count: all.length,
        }),
      });
    } catch (e) {
      error(t("common.error", "Error"), e);
    } finally {
      setExporting(false);
    }
  };

  const print = (e: Expense) =>
    printExpenseTicket(
      {
        id: e.id,
        description: e.description,
        amount: e.amount,
        date: e.date,
        category: categoryOf(e.categoryId),
        recipient: e.reference,
        paymentMethod: e.paymentMethod,
        status: "paid",
        note: e.note,
        createdBy: e.createdBy,
      },
      {
        t,
        fmt,
        toast,
        categoryName: categoryOf(e.categoryId),
        registerName: registerOf(e.sourceId),
        employeeName: e.createdBy,
      },
    );

  const figure = (value: number | undefined) =>
    (loading && items.length === 0) || !summary || value === undefined ? "—" : fmt(value);
  const largest = summary?.largestCategory;
  const selects = (
    <ExpenseSelects
      filter={filter}
      onChange={changeFilter}
      categories={categories}
      registers={registers}
      creators={creators}
    />
  );
  const exportButton = (
    <Button
      variant="outline"
      onClick={exportCsv}
      disabled={exporting}
      data-testid="expenses-export"
    >
      <Download className="size-4" aria-hidden="true" /> {t("expenses.actions.export", "Export")}
    </Button>
  );

  return (
    <div className="flex min-h-screen flex-col pb-20" data-testid="expenses-page">
      <PageHeader
        onBack={() => navigate(-1)}
        title={t("expenses.title", "Expense Management")}
        subtitle={t("expenses.subtitle", "Track company spending and overheads")}
        actions={
          <>
            <Button
              data-testid="log-expense"
              onClick={() =>
                allowed(
                  "expense_create",
                  "expenses.messages.denied_create",
                  "You cannot create expenses.",
                ) && setForm(emptyForm(new Date(), registers[0]?.id ?? ""))
              }
            >
              <Plus className="size-4" aria-hidden="true" />{" "}
              {t("expenses.actions.log_expense", "Log Expense")}
            </Button>
            {mobile ? null : exportButton}
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button variant="ghost" size="icon" aria-label={t("common.more", "More")}>
                  <MoreVertical className="size-4" aria-hidden="true" />
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent align="end">
                {mobile ? (
                  <DropdownMenuItem onSelect={exportCsv}>
                    {t("expenses.actions.export", "Export")}
                  </DropdownMenuItem>
                ) : null}
                <DropdownMenuItem onSelect={() => setCategoriesOpen(true)}>
                  <FolderCog className="size-4" aria-hidden="true" />{" "}
                  {t("expenses.actions.manage_categories", "Manage Categories")}
                </DropdownMenuItem>
              </DropdownMenuContent>
            </DropdownMenu>
          </>
        }
      />
      <div className="flex flex-col gap-4 px-gutter">
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <Kpi
            label={t("expenses.kpi.total", "Total Expenses")}
            value={figure(summary?.total)}
            hint={
              summary
                ? t("expenses.summary.records_count", "{{count}} records", { count: summary.count })
                : undefined
            }
          />
          <Kpi label={t("expenses.kpi.today", "Today")} value={figure(summary?.today)} />
          <Kpi label={t("expenses.kpi.this_month", "This Month")} value={figure(summary?.month)} />
          <Kpi
            label={t("expenses.kpi.largest_category", "Largest Category")}
            value={
              !largest || largest.total === 0
                ? "—"
                : categoryOf(largest.categoryId) ||
                  t("expenses.list.uncategorized", "Uncategorized")
            }
            hint={largest && largest.total > 0 ? <Num>{fmt(largest.total)}</Num> : undefined}
          />
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <DateAndSearch
            filter={filter}
            search={search}
            onSearch={setSearch}
            onChange={changeFilter}
          />
          {mobile ? (
            <Button variant="outline" onClick={() => setFiltersOpen(true)}>
              <SlidersHorizontal className="size-4" aria-hidden="true" />{" "}
              {t("expenses.filters.title", "Filters")} ({narrowedSelects(filter)})
            </Button>
          ) : (
            selects
          )}
          <Button variant="ghost" onClick={resetFilters}>
            {t("expenses.filters.reset", "Reset Filters")}
          </Button>
        </div>
        {mobile ? null : <QuickRangeChips filter={filter} onChange={changeFilter} />}
        <Card className="overflow-hidden">
          <ExpenseList
            expenses={items}
            loading={loading}
            hasMore={page < totalPages}
            onLoadMore={loadMore}
            categoryOf={categoryOf}
            registerOf={registerOf}
            fmt={fmt}
            formatDate={mediumDate}
            onOpen={setDetail}
          />
        </Card>
        <div className="flex flex-wrap items-center gap-4 text-sm">
          <span className="text-destructive">
            {t("expenses.summary.total", "Total")}: <Num>{summary ? fmt(summary.total) : "—"}</Num>
          </span>
          <span>
            {t("expenses.summary.records", "Records")}: {summary ? summary.count : "—"}
          </span>
          <span>
            {t("expenses.summary.average", "Average")}:{" "}
            <Num>{summary ? fmt(summary.average) : "—"}</Num>
          </span>
          <span className="ms-auto">{exportButton}</span>
        </div>
      </div>

      <Sheet open={filtersOpen} onOpenChange={setFiltersOpen}>
        <SheetContent side="bottom" aria-describedby={undefined} className="flex flex-col gap-3">
          <DialogTitle>{t("expenses.filters.title", "Filters")}</DialogTitle>
          {selects}
          <QuickRangeChips filter={filter} onChange={changeFilter} />
          <div className="flex gap-2">
            <Button variant="outline" onClick={resetFilters}>
              {t("expenses.filters.reset", "Reset Filters")}
            </Button>
            <Button onClick={() => setFiltersOpen(false)}>{t("common.done", "Done")}</Button>
          </div>
        </SheetContent>
      </Sheet>

      <ExpenseDetailSheet
        expense={detail}
        onClose={() => setDetail(null)}
        categoryName={detail ? categoryOf(detail.categoryId) : ""}
        registerName={detail ? registerOf(detail.sourceId) : ""}
        audit={audit}
        actions={{
          onEdit: () =>
            detail &&
            allowed("expense_edit", "expenses.messages.denied_edit", "You cannot edit expenses.") &&
            setForm(formFrom(detail, true)),
          onDuplicate: () => {
            if (
              !detail ||
              !allowed(
                "expense_create",
                "expenses.messages.denied_create",
                "You cannot create expenses.",
              )
            )
              return;
            setForm(formFrom(detail, false));
            setDetail(null);
          },
          onPrint: () => detail && void print(detail),
          onDelete: () =>
            detail &&
            allowed(
              "expense_delete",
              "expenses.messages.denied_delete",
              "You cannot delete expenses.",
            ) &&
            setDeleting({ kind: "expense", expense: detail }),
        }}
      />
      <ExpenseFormDialog
        values={form}
        onChange={setForm}
        onClose={() => setForm(null)}
        onSave={() => save()}
        saving={saving}
        categories={categories}
        registers={registers}
        onNewCategory={newCategory}
      />
      <CategoriesDialog
        open={categoriesOpen}
        onOpenChange={setCategoriesOpen}
        categories={categories}
        onAdd={newCategory}
        onEdit={(c) =>
          mayManageCategories() &&
          setDraft({ id: c.id, name: c.name, description: c.description, status: c.status })
        }
        onDelete={(c) => {
          if (!mayManageCategories()) return;
          if (storeExpenses.some((e) => e.categoryId === c.id)) {
            toast({
              title: t("common.cannot_delete", "Cannot Delete"),
              description: t(
                "expenses.messages.cat_in_use",
                'Category "{{name}}" is used by existing expenses.',
                { name: c.name },
              ),
              variant: "destructive",
            });
            return;
          }
          setDeleting({ kind: "category", category: c });
        }}
      />
      <CategoryEditor
        draft={draft}
        onChange={setDraft}
        onClose={() => setDraft(null)}
        onSave={saveCategory}
      />
      <DeleteConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("expenses.delete.title", "Confirm Deletion")}
        description={t(
          "expenses.delete.confirm",
          'Delete "{{name}}"? This action cannot be undone.',
          {
            name:
              deleting?.kind === "expense"
                ? deleting.expense.description
                : (deleting?.category.name ?? ""),
          },
        )}
        onConfirm={confirmDelete}
      />
      {belowZero.question}
      <BottomNav />
    </div>
  );
}

function Kpi({ label, value, hint }: { label: string; value: string; hint?: ReactNode }) {
  return (
    <Card className="p-4">
      <div className="text-sm text-muted-foreground">{label}</div>
      <div className="text-xl font-semibold" dir="ltr">
        {value}
      </div>
      {hint ? <div className="text-xs text-muted-foreground">{hint}</div> : null}
    </Card>
  );
}
