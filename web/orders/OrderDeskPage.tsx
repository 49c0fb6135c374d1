import {
  ArrowDownWideNarrow,
  ArrowUpNarrowWide,
  Download,
  Lock,
  Plus,
  RefreshCw,
} from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { onRealtimeReconnect } from "../shell/sync/realtimeReconnect";
import { useLocation, useNavigate } from "react-router";
import { ordersApi } from "../pos/orders/ordersApi";
import type { OrderCounts, OrderListRow } from "../pos/orders/orderTypes";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { downloadBlob } from "../printing/pdfDocuments";
import { usePermission } from "../shell/access/usePermission";
import { lri, useCurrency } from "../format";
import { useFormatters } from "../format/formatters";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import {
  Button,
  ConfirmDialog,
  DateRangePicker,
  EmptyState,
  PageHeader,
  SearchInput,
  Select,
  cn,
} from "../ui";
import { BatchActions } from "./BatchActions";
import { DeskCounters, StatusChips } from "./DeskCounters";
import { DeskFilters, useDeskLists } from "./DeskFilters";
import { DeskFooter } from "./DeskFooter";
import { OrderDeskTable } from "./OrderDeskTable";
import { RecoveryWizard } from "./RecoveryWizard";
import { RefundDialog } from "./RefundDialog";
import {
  SEARCH_QUIET_MS,
  REALTIME_QUIET_MS,
  SORT_FIELDS,
  addressQuery,
  advancedActive,
  defaultDeskState,
  deskFilter,
  ordersCsv,
  ordersCsvName,
  sortText,
  type DeskState,
} from "./orderDesk";
import { shownCustomerName } from "../pos/orders/walkInName";

const NO_COUNTS: OrderCounts = {
  all: 0,
  pending: 0,
  completed: 0,
  cancelled: 0,
  unpaid: 0,
  on_account: 0,
};

/** The /orders screen: every order of every source, filtered, paged and exported. */
export default function OrderDeskPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const { check, isMounted } = usePermission();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const [desk, setDesk] = useState<DeskState>(() =>
    defaultDeskState(new Date(), new URLSearchParams(location.search)),
  );
  const [searchText, setSearchText] = useState("");
  const [orderType, setOrderType] = useState("all");
  const [sortField, setSortField] = useState("timestamp");
  const [descending, setDescending] = useState(true);
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const [rows, setRows] = useState<OrderListRow[]>([]);
  const [total, setTotal] = useState(0);
  const [pages, setPages] = useState(1);
  const [loading, setLoading] = useState(false);
  const [counts, setCounts] = useState<OrderCounts>(NO_COUNTS);
  const [selected, setSelected] = useState<string[]>([]);
  const [refunding, setRefunding] = useState<OrderListRow | null>(null);
  const [deleting, setDeleting] = useState<OrderListRow | null>(null);
  const [exporting, setExporting] = useState(false);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const [recovering, setRecovering] = useState(false);
  const loadSeq = useRef(0);
  useDeskLists();

  const filter = useMemo(() => deskFilter(desk), [desk]);
  const change = (patch: Partial<DeskState>) => {
    setDesk((d) => ({ ...d, ...patch }));
    setPage(1);
  };

  useEffect(() => {
    const timer = setTimeout(() => {
      setDesk((d) => (d.search === searchText.trim() ? d : { ...d, search: searchText.trim() }));
      setPage(1);
    }, SEARCH_QUIET_MS);
    return () => clearTimeout(timer);
  }, [searchText]);

  useEffect(() => {
    const query = addressQuery(desk);
    if (query !== location.search)
      navigate({ pathname: location.pathname, search: query }, { replace: true });
  }, [desk.source, desk.method, desk.tableId]); // eslint-disable-line react-hooks/exhaustive-deps

  const loadList = useCallback(async () => {
    // The last load started wins.
    const seq = ++loadSeq.current;
    setLoading(true);
    try {
      const result = await ordersApi.getPage(
        filter,
        page,
        pageSize,
        sortText(sortField, descending),
      );
      if (seq !== loadSeq.current) return;
      setRows(result.items);
      setTotal(result.totalItems);
      setPages(Math.max(1, result.totalPages));
    } catch (error) {
      if (seq !== loadSeq.current) return;
      console.error("[Orders] getPage failed:", error);
      setRows([]);
      setTotal(0);
      setPages(1);
    } finally {
      if (seq === loadSeq.current) setLoading(false);
    }
  }, [filter, page, pageSize, sortField, descending]);

  const loadCounts = useCallback(async () => {
    try {
      setCounts(await ordersApi.getCounts(filter));
    } catch (error) {
      console.error("[Orders] getCounts failed:", error);
    }
    // Counts ignore the status, payment status and edited choices.
  }, [
    filter.from,
    filter.to,
    filter.search,
    filter.source,
    filter.waiterId,
    filter.livreurId,
    filter.method,
    filter.tableId,
  ]); // eslint-disable-line react-hooks/exhaustive-deps

  const reload = useCallback(() => {
    void loadList();
    void loadCounts();
  }, [loadList, loadCounts]);

  useEffect(() => void loadList(), [loadList]);
  useEffect(() => void loadCounts(), [loadCounts]);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stop: (() => void) | undefined;
    let closed = false;
    ordersApi
      .subscribeToOrders(() => {
        clearTimeout(timer);
        timer = setTimeout(reload, REALTIME_QUIET_MS);
      })
      .then((unsubscribe) => (closed ? unsubscribe() : (stop = unsubscribe)))
      .catch(() => {});
    // Orders committed while the stream was down come in no event: the list is read again.
    const stopReconnect = onRealtimeReconnect(reload);
    return () => {
      closed = true;
      clearTimeout(timer);
      stop?.();
      stopReconnect();
    };
  }, [reload]);

  const shown = orderType === "all" ? rows : rows.filter((r) => r.orderType === orderType);

  async function exportCsv() {
    if (exporting) return;
    setExporting(true);
    toast({ title: t("orders.dash.export_started", "Preparing export…") });
    try {
      const all = await ordersApi.exportAll(filter, "-timestamp");
      if (all.length === 0) {
        toast({ title: t("orders.dash.export_empty", "Nothing to export for this range.") });
        return;
      }
      const text = ordersCsv(all, {
        walkIn: t("orders.table.walk_in", "Walk-in Customer"),
        deletedTable: t("orders.table.deleted_table", "Deleted Table"),
        formatDate: (d) => formatDate(d),
        formatTime: (d) => formatTime(d),
      });
      downloadBlob(new Blob([text], { type: "text/csv;charset=utf-8" }), ordersCsvName(new Date()));
      toast({
        title: t("orders.dash.export_ready", "Export ready — {{count}} orders.", {
          count: all.length,
        }),
      });
    } catch {
      toastError(t("common.error", "Error"), t("orders.dash.export_failed", "Export failed"));
    } finally {
      setExporting(false);
    }
  }

  async function deleteOrder(row: OrderListRow) {
    try {
      await useOrdersStore.getState().deleteOrder(await ordersApi.getById(row.id));
      toast({
        title: t("common.success", "Success"),
        description: t("orders.modal.delete_done", "Order deleted successfully"),
      });
    } catch (error) {
      console.error("Failed to delete order:", error);
      toastError(
        t("common.error", "Error"),
        t("orders.modal.delete_failed", "Failed to delete order"),
      );
    } finally {
      setDeleting(null);
      reload();
    }
  }

  const clearAll = () => {
    setDesk(defaultDeskState(new Date()));
    setSearchText("");
    setOrderType("all");
    setPage(1);
  };

  if (!isMounted) return null;
  if (!check("invoice_view"))
    return (
      <div className="flex min-h-screen items-center justify-center">
        <EmptyState
          icon={<Lock />}
          title={t("common.access_denied", "Access Denied")}
          description={t(
            "dashboard.noPermission",
            "You do not have permission to view the dashboard.",
          )}
          action={<Button onClick={() => navigate(-1)}>{t("dashboard.goBack", "Go Back")}</Button>}
        />
      </div>
    );

  const isToday =
    desk.to !== undefined &&
    desk.from.toDateString() === new Date().toDateString() &&
    desk.to.toDateString() === desk.from.toDateString();

  return (
    <div className="flex min-h-screen flex-col bg-background pb-24" data-testid="orders-page">
      <PageHeader
        title={t("orders.title", "Orders")}
        onBack={() => navigate("/dashboard")}
        actions={
          <div className="flex flex-wrap items-center gap-2">
            <SearchInput
              value={searchText}
              onChange={(e) => setSearchText(e.target.value)}
              placeholder={t(
                "orders.dash.search_ph",
                "Search order #, customer, table, waiter, driver…",
              )}
              className="w-64"
            />
            <DateRangePicker
              value={{ from: desk.from, to: desk.to }}
              onChange={(range) => range?.from && change({ from: range.from, to: range.to })}
            />
            <Button
              variant="outline"
              size="icon"
              aria-label={t("orders.refresh", "Refresh")}
              onClick={reload}
            >
              <RefreshCw className={cn(loading && "animate-spin")} />
            </Button>
            <Button onClick={() => navigate("/pos")}>
              <Plus /> {t("orders.new_order", "New Order")}
            </Button>
          </div>
        }
      />
      <DeskCounters counts={counts} desk={desk} onChange={change} />
      <div className="flex flex-wrap items-center gap-2 px-gutter pt-4">
        <StatusChips desk={desk} onChange={change} />
        <Button
          variant="outline"
          onClick={() => setFiltersOpen(true)}
          data-testid="desk-filters-open"
        >
          {t("orders.dash.filters", "Filters")}
          {advancedActive(desk, orderType) ? " •" : ""}
        </Button>
        <div className="ms-auto flex items-center gap-2">
          <Select
            value={sortField}
            onValueChange={(v) => {
              setSortField(v);
              setPage(1);
            }}
            aria-label={t("orders.sort.by", "Sort by")}
            options={SORT_FIELDS.map((f) => ({ value: f.value, label: t(f.key, f.fallback) }))}
            className="w-44"
          />
          <Button
            variant="outline"
            size="icon"
            aria-label={
              descending
                ? t("orders.sort.descending", "Descending")
                : t("orders.sort.ascending", "Ascending")
            }
            onClick={() => {
              setDescending((d) => !d);
              setPage(1);
            }}
          >
            {descending ? <ArrowDownWideNarrow /> : <ArrowUpNarrowWide />}
          </Button>
          <Button variant="outline" disabled={exporting} onClick={() => void exportCsv()}>
            <Download /> {t("orders.filters.export_csv", "Export CSV")}
          </Button>
          {check("orders.recover_held") && (
            <Button
              variant="outline"
              onClick={() => setRecovering(true)}
              data-testid="recovery-open"
            >
              {t("orders.recover.button", "Recover Held Orders")}
            </Button>
          )}
        </div>
      </div>
      {desk.search && isToday && (
        <p className="px-gutter pt-2 text-sm text-muted-foreground">
          {t(
            "orders.dash.historical_hint",
            "Showing the selected range only — widen the date range to find older orders.",
          )}
        </p>
      )}
      <div className="px-gutter pt-4">
        {!loading && shown.length === 0 ? (
          <EmptyState
            title={t("orders.list.no_orders", "No Orders Found")}
            description={t(
              "orders.dash.no_results_desc",
              "No orders match your filters. Try a wider date range or clear filters.",
            )}
            action={
              <Button variant="outline" onClick={clearAll}>
                {t("orders.dash.clear_all", "Clear all")}
              </Button>
            }
          />
        ) : (
          <OrderDeskTable
            rows={shown}
            loading={loading}
            selected={selected}
            onSelect={setSelected}
            onView={(row, edit) => navigate(`/orders/view?id=${row.id}${edit ? "&edit=true" : ""}`)}
            onRefund={setRefunding}
            onDelete={setDeleting}
          />
        )}
        <DeskFooter
          total={total}
          page={page}
          pages={pages}
          pageSize={pageSize}
          onPage={setPage}
          onPageSize={(size) => {
            setPageSize(size);
            setPage(1);
          }}
        />
      </div>
      <DeskFilters
        open={filtersOpen}
        onOpenChange={setFiltersOpen}
        desk={desk}
        orderType={orderType}
        onChange={change}
        onOrderType={(type) => {
          setOrderType(type);
          setPage(1);
        }}
        onClearAll={clearAll}
      />
      <RecoveryWizard open={recovering} onClose={() => setRecovering(false)} onDone={reload} />
      <RefundDialog order={refunding} onClose={() => setRefunding(null)} onDone={reload} />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("orders.modal.delete_title", "Confirm Delete")}
        description={`${t("orders.modal.delete_desc", "Are you sure you want to delete order #{{number}}?", { number: lri(deleting?.orderNumber) })} ${t("orders.modal.delete_warning", "Warning: This action cannot be undone. All order data will be permanently deleted.")} ${shownCustomerName(deleting?.customerName, t)} · ${fmt(deleting?.total ?? 0)}`}
        confirmLabel={t("orders.modal.delete_confirm", "Delete Order")}
        destructive
        onConfirm={() => (deleting ? deleteOrder(deleting) : undefined)}
      />
      <BatchActions
        selected={selected}
        onClear={() => setSelected([])}
        onDone={() => {
          setSelected([]);
          reload();
        }}
      />
      <BottomNav />
    </div>
  );
}
