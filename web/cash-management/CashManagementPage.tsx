import { ArrowLeftRight, Download, Plus, Printer, Wallet, X } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useBelowZeroQuestion } from "../cash/BelowZeroQuestion";
import { registerNegativeOf } from "../cash/registerNegative";
import { cashRegistersApi, type CashMovement } from "../cash/cashRegistersApi";
import type { MovementFilter } from "../cash/movementFilter";
import { useCashRegisterStore, type CashRegister } from "../cash/useCashRegisterStore";
import { send } from "../customers/statements/ticketKit";
import { deviceEscposSettings, resolveEscposTarget } from "../printing/escposTransport";
import { downloadBlob } from "../printing/pdfDocuments";
import { useSettingsStore } from "../settings/useSettingsStore";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { useDeleteGuard } from "../shell/deleteGuard/useDeleteGuard";
import { messageOf } from "../shell/errorMessage";
import { useCurrency, useFormatters } from "../format";
import { BottomNav } from "../shell/header/BottomNav";
import { useIsMobile } from "../shell/header/useIsMobile";
import { useModalStore } from "../shell/header/useModalStore";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import {
  Button,
  Card,
  DateRangePicker,
  DeleteConfirmDialog,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  EmptyState,
  Input,
  PageHeader,
  parseNumberText,
  readNumberEntry,
  SearchableSelect,
} from "../ui";
import { CashOutDialog, RegisterDialog, TransferDialog, type RegisterDraft } from "./CashDialogs";
import { MovementCards, RegisterCards } from "./CashCards";
import { MovementsTable, RegistersTable } from "./CashPanels";
import { useDrawerFlows } from "./useDrawerFlows";
import { buildCashPrintout } from "./cashPrintout";
import {
  filterLabel,
  movementsCsv,
  movementsCsvName,
  REGISTER_WRITE_RIGHTS,
  runningBalances,
  showsRunningBalance,
  TRANSFER_KINDS_SHOWN,
  transferDraftOf,
  type TransferDraft,
} from "./cashPage";
import { SHIFT_RIGHTS } from "./shift/shiftRights";
import { useMovements } from "./useMovements";

type Choice = { from?: Date; to?: Date } | undefined;
type Deleting =
  { kind: "movement"; movement: CashMovement } | { kind: "register"; register: CashRegister };

/** The /cash-management screen. */
export default function CashManagementPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const mobile = useIsMobile();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const { check, checkAny, isMounted } = usePermission();
  const guard = useDeleteGuard();
  const registers = useCashRegisterStore((s) => s.registers);
  const cached = useCashRegisterStore((s) => s.transactions);
  const openShift = useModalStore((s) => s.openCashDrawerModal);
  const userName = useUserStore((s) => s.currentUser?.name ?? "");

  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [range, setRange] = useState<Choice>(undefined);
  const [sort, setSort] = useState("-created");
  const [direction, setDirection] = useState<"all" | "in" | "out">("all");
  const [operation, setOperation] = useState("all");
  const [method, setMethod] = useState("all");
  const [cashOutOpen, setCashOutOpen] = useState(false);
  const [registerDraft, setRegisterDraft] = useState<RegisterDraft | null>(null);
  const [transfer, setTransfer] = useState<{ draft: TransferDraft; id?: string } | null>(null);
  const [deleting, setDeleting] = useState<Deleting | null>(null);
  const [exporting, setExporting] = useState(false);
  const [printing, setPrinting] = useState(false);
  const belowZero = useBelowZeroQuestion();

  useEffect(() => {
    const store = useCashRegisterStore.getState();
    (async () => {
      await store.syncTransactions();
      await store.syncRegisters();
      await store.startRealtimeSync();
    })().catch((error) => console.warn("[CashManagement] Initial sync failed:", error));
    return () => useCashRegisterStore.getState().stopRealtimeSync();
  }, []);

  const selected = registers.find((r) => r.id === selectedId) ?? null;
  const filter = useMemo<MovementFilter | null>(
    () =>
      selectedId
        ? {
            registerId: selectedId,
            from: range?.from ?? null,
            to: range?.to ?? range?.from ?? null,
            direction,
            operation,
            method,
          }
        : null,
    [selectedId, range, direction, operation, method],
  );
  const { rows, page, pages, summary, loading, load } = useMovements(filter, sort);
  const balances =
    filter && showsRunningBalance(sort, filter)
      ? runningBalances(
          rows,
          filter.registerId,
          summary?.balanceAtTop ?? selected?.currentBalance ?? 0,
        )
      : null;
  const shownRegisters = registers.filter((r) =>
    r.name.toLowerCase().includes(search.toLowerCase()),
  );
  const flows = useDrawerFlows(registers);
  const dateTime = (value: string) => `${formatDate(value)} ${formatTime(value)}`;
  const failure = (e: unknown, fallback: string) =>
    toast({
      title: t("common.error", "Error"),
      description: messageOf(e, fallback),
      variant: "destructive",
    });
  const success = (description: string) =>
    toast({ title: t("common.success", "Success"), description });

  if (!isMounted) return null;
  if (!check("cash.view"))
    return (
      <div className="flex min-h-screen items-center justify-center">
        <EmptyState
          icon={<Wallet />}
          title={t("common.access_denied", "Access Denied")}
          action={<Button onClick={() => navigate(-1)}>{t("common.back", "Back")}</Button>}
        />
      </div>
    );

  const cashOut = async (
    entry: { amount: number; description: string; category: string },
    confirmNegative = false,
  ): Promise<boolean> => {
    if (!selectedId) return false;
    try {
      await useCashRegisterStore.getState().addTransaction({
        registerId: selectedId,
        type: "sortie",
        operationType: "manual_out",
        amount: entry.amount,
        description: entry.description,
        category: entry.category,
        createdBy: userName,
        isSystemGenerated: false,
        createdAt: new Date(),
        confirmNegative,
      });
      success(t("cash.messages.success_add", "Transaction added successfully"));
      return true;
    } catch (e) {
      const figures = registerNegativeOf(e);
      if (figures) return (await belowZero.ask(figures)) && cashOut(entry, true);
      failure(e, t("cash.messages.error_add", "An error occurred while adding the transaction"));
      return false;
    }
  };

  const saveRegister = async () => {
    if (!registerDraft || !registerDraft.name.trim()) return;
    const store = useCashRegisterStore.getState();
    try {
      if (registerDraft.id) {
        const current = registers.find((r) => r.id === registerDraft.id);
        await store.updateRegister({
          id: registerDraft.id,
          name: registerDraft.name,
          accept: registerDraft.accept,
          status: current?.status ?? "active",
        });
        success(t("cash.messages.success_register_modified", "Register modified successfully"));
      } else {
        // An empty field opens the register at 0; a text that is no amount is refused in the field.
        const entry = registerDraft.initialBalance.trim();
        const balance =
          entry === "" ? { ok: true as const, value: 0 } : readNumberEntry(entry, { decimals: 2 });
        if (!balance.ok) return;
        await store.addRegister({
          name: registerDraft.name,
          initialBalance: balance.value,
          status: "active",
          accept: registerDraft.accept,
        });
        success(t("cash.messages.success_register_created", "Register created successfully"));
      }
      setRegisterDraft(null);
    } catch (e) {
      console.error("[CashManagement] register save failed:", e);
      failure(e, t("common.error_occurred", "An error occurred"));
    }
  };

  const saveTransfer = async (confirmNegative = false): Promise<void> => {
    if (!transfer) return;
    const { draft, id } = transfer;
    const store = useCashRegisterStore.getState();
    const input = {
      fromRegisterId: draft.fromRegisterId,
      toRegisterId: draft.toRegisterId,
      amount: parseNumberText(draft.amount) ?? 0,
      description: draft.description.trim(),
      confirmNegative,
    };
    try {
      if (id) {
        await store.updateTransfer({ ...input, transferTransactionId: id });
        success(t("cash.messages.success_transfer_modified", "Transfer modified successfully"));
      } else {
        await store.transferBetweenRegisters({ ...input, createdBy: userName });
        success(t("cash.messages.success_transfer", "Transfer completed successfully"));
      }
      setTransfer(null);
    } catch (e) {
      // Past the source's balance: asked as a cash-out is; on Cancel the dialog keeps the entry.
      const figures = registerNegativeOf(e);
      if (figures) {
        if (await belowZero.ask(figures)) await saveTransfer(true);
        return;
      }
      failure(e, t("cash.messages.error_transfer", "An error occurred during transfer"));
    }
  };

  const editMovement = (m: CashMovement) => {
    if (!TRANSFER_KINDS_SHOWN.includes(m.operationType)) {
      toast({
        title: t("common.info", "Information"),
        description: t(
          "cash.messages.info_transfer_edit",
          "Editing is only available for transfers at the moment",
        ),
      });
      return;
    }
    setTransfer({ draft: transferDraftOf(m), id: m.transferTransactionId });
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    const store = useCashRegisterStore.getState();
    setDeleting(null);
    if (deleting.kind === "movement") {
      try {
        await store.deleteTransaction(deleting.movement.id);
        success(t("cash.messages.success_delete", "Transaction deleted successfully"));
      } catch (e) {
        failure(e, t("common.error_occurred", "An error occurred"));
      }
      return;
    }
    const register = deleting.register;
    await guard.attempt({
      remove: () => store.deleteRegister(register.id),
      deactivate: () => store.updateRegister({ ...register, status: "inactive" }),
      onDeleted: () => {
        if (selectedId === register.id) setSelectedId(null);
        success("Register deleted successfully");
      },
    });
  };

  const exportCsv = async () => {
    if (!filter || !selected || exporting) return;
    setExporting(true);
    try {
      const all = await cashRegistersApi.exportTransactions(filter, sort);
      if (all.length === 0) {
        toast({ title: t("cash.export.empty", "No transactions to export") });
        return;
      }
      const csv = movementsCsv(all, selected.id, selected.name, summary, dateTime);
      downloadBlob(
        new Blob([csv], { type: "text/csv;charset=utf-8" }),
        movementsCsvName(selected.name),
      );
      success(t("cash.export.ready", "Exported {{count}} transactions", { count: all.length }));
    } catch (e) {
      console.error("[CashManagement] export failed:", e);
      toast({
        title: t("common.error", "Error"),
        description: t("cash.export.failed", "Export failed"),
        variant: "destructive",
      });
    } finally {
      setExporting(false);
    }
  };

  const print = async () => {
    if (!filter || !selected || printing) return;
    const settings = useSettingsStore.getState();
    const target = resolveEscposTarget(deviceEscposSettings());
    if (!target) {
      toast({
        title: t("common.print", "Print"),
        description: t(
          "analytics.no_printer",
          "No receipt printer configured. Set one in Settings → Printer.",
        ),
        variant: "destructive",
      });
      return;
    }
    setPrinting(true);
    try {
      const movements = await cashRegistersApi.exportTransactions(filter, sort);
      const totals = summary ?? (await cashRegistersApi.getTransactionsSummary(filter));
      const bytes = await buildCashPrintout({
        target,
        restaurant: settings.restaurantInfo ?? {},
        registerId: selected.id,
        registerName: selected.name,
        filterLabel: filterLabel(filter, t),
        movements,
        summary: totals,
        userName,
        t,
        fmt,
        dateTime,
      });
      await send(bytes, target);
    } catch (e) {
      console.error("[CashManagement] print failed:", e);
      toast({
        title: t("common.error", "Error"),
        description: t("cash.print_failed", "Print failed"),
        variant: "destructive",
      });
    } finally {
      setPrinting(false);
    }
  };

  const clearable = { searchable: false, size: "sm" as const };
  // The data server lets only these members write registers; the others see no button for it.
  const editsRegisters = checkAny(REGISTER_WRITE_RIGHTS);
  const registerList = {
    registers: shownRegisters,
    selectedId,
    flows,
    editable: editsRegisters,
    deletable: (id: string) => !cached.some((m) => m.registerId === id),
    onSelect: setSelectedId,
    onEdit: (r: CashRegister) =>
      setRegisterDraft({
        id: r.id,
        name: r.name,
        accept: r.accept,
        initialBalance: String(r.initialBalance),
      }),
    onDelete: (r: CashRegister) => setDeleting({ kind: "register", register: r }),
  };
  const movementList = (registerId: string) => ({
    rows,
    registerId,
    balances,
    onEdit: editMovement,
    onDelete: (m: CashMovement) => setDeleting({ kind: "movement", movement: m }),
  });
  const showRegisters = !mobile || !selected;
  const showMovements = !mobile || !!selected;

  return (
    <div className="flex min-h-screen flex-col pb-20" data-testid="cash-page">
      <PageHeader
        onBack={() => navigate(-1)}
        title={t("more.cash.label", "Cash Management")}
        subtitle={t("cash.subtitle", "Tracking of cash receipts and disbursements")}
        actions={
          <>
            {SHIFT_RIGHTS.some((right) => check(right)) ? (
              <Button onClick={openShift} data-testid="cash-shift-open">
                <Wallet className="size-4" aria-hidden="true" />
                {mobile ? null : t("cash_status", "Cash Status")}
              </Button>
            ) : null}
            {check("cash.print") ? (
              <Button
                variant="outline"
                onClick={print}
                disabled={!selected || printing}
                data-testid="cash-print"
                aria-label={t("cash.print", "Print")}
              >
                <Printer className="size-4" aria-hidden="true" />
                {mobile ? null : t("cash.print", "Print")}
              </Button>
            ) : null}
            {check("cash.export") ? (
              <Button
                variant="outline"
                onClick={exportCsv}
                disabled={!selected || exporting}
                data-testid="cash-export"
              >
                <Download className="size-4" aria-hidden="true" />{" "}
                {t("cash.export_excel", "Export Excel")}
              </Button>
            ) : null}
          </>
        }
      />
      <div className="grid grid-cols-1 gap-4 px-gutter lg:grid-cols-[minmax(0,2fr)_minmax(0,3fr)]">
        {showRegisters ? (
          <Card className="flex flex-col gap-3 p-4">
            <h2 className="font-semibold">{t("cash.registers.title", "List of registers")}</h2>
            <div className="flex flex-wrap gap-2">
              <Input
                className="min-w-40 flex-1"
                value={search}
                placeholder={t("cash.registers.search_placeholder", "Search a register...")}
                onChange={(e) => setSearch(e.target.value)}
              />
              {check("cash.transfer") ? (
                <Button
                  variant="outline"
                  disabled={registers.length < 2}
                  data-testid="transfer-open"
                  onClick={() =>
                    setTransfer({
                      draft: { fromRegisterId: "", toRegisterId: "", amount: "", description: "" },
                    })
                  }
                >
                  <ArrowLeftRight className="size-4" aria-hidden="true" />{" "}
                  {t("cash.registers.transfer", "Transfer")}
                </Button>
              ) : null}
              {editsRegisters ? (
                <Button
                  data-testid="register-new"
                  onClick={() =>
                    setRegisterDraft({ name: "", accept: ["cash"], initialBalance: "" })
                  }
                >
                  <Plus className="size-4" aria-hidden="true" /> {t("cash.registers.new", "New")}
                </Button>
              ) : null}
            </div>
            {mobile ? (
              <RegisterCards {...registerList} />
            ) : (
              <div className="overflow-x-auto">
                <RegistersTable {...registerList} />
              </div>
            )}
          </Card>
        ) : null}
        {showMovements ? (
          <Card className="flex flex-col gap-3 p-4" data-testid="movements-panel">
            <div className="flex flex-wrap items-center gap-2">
              {mobile && selected ? (
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={t("common.back", "Back")}
                  onClick={() => setSelectedId(null)}
                >
                  <X className="size-4" aria-hidden="true" />
                </Button>
              ) : null}
              <h2 className="flex-1 font-semibold">
                {selected
                  ? selected.name
                  : t("cash.transactions.no_register_selected", "Select a register")}
              </h2>
              {check("cash.transaction.create") ? (
                <DropdownMenu>
                  <DropdownMenuTrigger asChild>
                    <Button variant="outline" disabled={!selected} data-testid="movement-add">
                      <Plus className="size-4" aria-hidden="true" />{" "}
                      {t("cash.transactions.add", "Add")}
                    </Button>
                  </DropdownMenuTrigger>
                  <DropdownMenuContent>
                    <DropdownMenuItem onSelect={() => setCashOutOpen(true)}>
                      {t("cash.transactions.cash_out", "Cash out")}
                    </DropdownMenuItem>
                  </DropdownMenuContent>
                </DropdownMenu>
              ) : null}
              {selected ? (
                <span className="font-bold" dir="ltr">
                  {fmt(selected.currentBalance)}
                </span>
              ) : null}
            </div>
            {selected && filter ? (
              <>
                <div className="flex flex-wrap gap-2">
                  <DateRangePicker
                    clearable
                    value={range}
                    onChange={setRange}
                    placeholder={t("cash.transactions.all_dates", "All dates")}
                  />
                  <SearchableSelect
                    {...clearable}
                    ariaLabel={t("cash.filters.sort_by", "Sort By")}
                    value={sort}
                    onValueChange={setSort}
                    options={[
                      {
                        value: "-created",
                        label: t("cash.filters.date_newest", "Date (Newest First)"),
                      },
                      {
                        value: "created",
                        label: t("cash.filters.date_oldest", "Date (Oldest First)"),
                      },
                      {
                        value: "-amount",
                        label: t("cash.filters.amount_highest", "Amount (Highest First)"),
                      },
                      {
                        value: "amount",
                        label: t("cash.filters.amount_lowest", "Amount (Lowest First)"),
                      },
                    ]}
                  />
                  <SearchableSelect
                    {...clearable}
                    clearable
                    clearValue="all"
                    ariaLabel={t("cash.filters.direction", "Direction")}
                    value={direction}
                    onValueChange={(v) => setDirection(v as "all" | "in" | "out")}
                    options={[
                      { value: "all", label: t("cash.filters.dir_all", "All Directions") },
                      { value: "in", label: t("cash.filters.dir_in", "Cash In") },
                      { value: "out", label: t("cash.filters.dir_out", "Cash Out") },
                    ]}
                  />
                  <SearchableSelect
                    {...clearable}
                    clearable
                    clearValue="all"
                    ariaLabel={t("cash.filters.operation", "Operation")}
                    value={operation}
                    onValueChange={setOperation}
                    options={[
                      { value: "all", label: t("cash.filters.op_all", "All Operations") },
                      ...(
                        [
                          ["sale", "op_sale", "Sale"],
                          ["refund", "op_refund", "Refund"],
                          ["payment", "op_supplier", "Supplier Payment"],
                          ["expense", "op_expense", "Operating Expense"],
                          ["manual_in", "op_cash_in", "Cash In"],
                          ["manual_out", "op_cash_out", "Cash Out"],
                          ["transfer", "op_transfer", "Transfer"],
                        ] as const
                      ).map(([value, key, text]) => ({
                        value,
                        label: t(`cash.filters.${key}`, text),
                      })),
                    ]}
                  />
                  <SearchableSelect
                    {...clearable}
                    clearable
                    clearValue="all"
                    ariaLabel={t("cash.filters.method", "Payment Method")}
                    value={method}
                    onValueChange={setMethod}
                    options={[
                      { value: "all", label: t("cash.filters.method_all", "All Methods") },
                      { value: "cash", label: t("cash.filters.method_cash", "Cash") },
                      { value: "card", label: t("cash.filters.method_card", "Card") },
                      { value: "ewallet", label: t("cash.filters.method_ewallet", "eWallet") },
                    ]}
                  />
                </div>
                {mobile ? (
                  <MovementCards {...movementList(selected.id)} />
                ) : (
                  <div className="overflow-x-auto">
                    <MovementsTable {...movementList(selected.id)} />
                  </div>
                )}
                {page < pages ? (
                  <Button variant="outline" disabled={loading} onClick={() => void load(page + 1)}>
                    {loading
                      ? t("common.loading", "Loading...")
                      : t("common.load_more", "Load More")}
                  </Button>
                ) : null}
                <div
                  className="flex flex-wrap justify-between gap-2 text-sm"
                  data-testid="movements-footer"
                >
                  <span>
                    {t("cash.summary.total_in", "Total Income")}: {fmt(summary?.totalIn ?? 0)}
                  </span>
                  <span>
                    {t("cash.summary.count", "Count")}: {summary?.count ?? 0}
                  </span>
                  <span>
                    {t("cash.summary.total_out", "Total Outgo")}: {fmt(summary?.totalOut ?? 0)}
                  </span>
                </div>
                <div
                  className="flex flex-wrap justify-between gap-2 text-sm"
                  data-testid="drawer-figures"
                >
                  <span data-testid="drawer-cash-in" className="whitespace-nowrap">
                    {t("cash.summary.drawer_in", "Drawer Cash In")}:{" "}
                    <span dir="ltr">+{fmt(summary?.cashIn ?? 0)}</span>
                  </span>
                  <span data-testid="drawer-cash-out" className="whitespace-nowrap">
                    {t("cash.summary.drawer_out", "Drawer Cash Out")}:{" "}
                    <span dir="ltr">-{fmt(summary?.cashOut ?? 0)}</span>
                  </span>
                  <span data-testid="drawer-other-money" className="whitespace-nowrap">
                    {t("cash.summary.other_money", "Card and App (not in the drawer)")}:{" "}
                    <span dir="ltr">
                      {fmt((summary?.takings?.card ?? 0) + (summary?.takings?.ewallet ?? 0))}
                    </span>
                  </span>
                </div>
              </>
            ) : (
              <EmptyState
                icon={<Wallet />}
                title={t("cash.transactions.placeholder", "Select a register to view transactions")}
              />
            )}
          </Card>
        ) : null}
      </div>

      <CashOutDialog
        open={cashOutOpen}
        onOpenChange={setCashOutOpen}
        onSubmit={(entry) => cashOut(entry)}
      />
      {belowZero.question}
      <RegisterDialog
        draft={registerDraft}
        onChange={setRegisterDraft}
        onClose={() => setRegisterDraft(null)}
        onSubmit={saveRegister}
      />
      <TransferDialog
        draft={transfer?.draft ?? null}
        editing={!!transfer?.id}
        onChange={(draft) => setTransfer((old) => (old ? { ...old, draft } : old))}
        onClose={() => setTransfer(null)}
        onSubmit={() => saveTransfer()}
        registers={registers}
      />
      <DeleteConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("common.are_you_sure", "Are you sure?")}
        description={
          deleting?.kind === "register"
            ? "Are you sure you want to delete this cash register? This action cannot be undone."
            : t("cash.messages.confirm_delete", "Are you sure you want to delete this transaction?")
        }
        onConfirm={confirmDelete}
      />
      {guard.dialog}
      <BottomNav />
    </div>
  );
}
