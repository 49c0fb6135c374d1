import { ChevronDown, ChevronRight, Download, Filter, Printer } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  deviceEscposSettings,
  resolveReportEscposTarget,
  sendEscPos,
} from "../printing/escposTransport";
import { downloadBlob } from "../printing/pdfDocuments";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useUserStore } from "../shell/access/userStore";
import { usePermission } from "../shell/access/usePermission";
import { toast, toastError } from "../shell/providers/toast";
import type { DateRange } from "../format/dateRanges";
import { Badge, Button, DateRangePicker, Input, Select, Skeleton } from "../ui";
import { auditApi, type AuditFilter, type OrderAuditEntry } from "./auditApi";
import { AUDIT_DATE_PARTS, auditDate } from "./auditLabels";
import { useFormatters } from "../format";
import { buildAuditTicket } from "./auditTicket";
import {
  auditCsv,
  ACTIONS,
  FILTER_ACTIONS,
  auditCsvName,
  auditFilterLabel,
  badgeLabel,
  formatAuditLine,
  headlineText,
  renderAuditEntry,
} from "./auditView";
import { AuditEntryDetail } from "./AuditEntryDetail";
import { useAuditCtx } from "./useAuditCtx";

const AUDIT_SEARCH_QUIET_MS = 300;

// Each action type's badge, in the theme's colours.
const TONE_CLASS: Record<string, string> = {
  emerald: "border-transparent bg-success-soft text-success",
  amber: "border-transparent bg-warning-soft text-warning",
  purple: "border-transparent bg-brand-soft text-brand",
  rose: "border-transparent bg-destructive-soft text-destructive",
  sky: "border-transparent bg-primary/10 text-primary",
  indigo: "border-transparent bg-primary/15 text-primary",
  slate: "border-transparent bg-muted text-muted-foreground",
};

interface Props {
  orderId: string;
  orderNumber: string;
}

/** The order's trail, newest first, 25 at a time. */
export function AuditHistory({ orderId, orderNumber }: Props) {
  const ctx = useAuditCtx();
  const { formatDate } = useFormatters();
  const { check } = usePermission();
  const [entries, setEntries] = useState<OrderAuditEntry[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [loading, setLoading] = useState(true);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [detail, setDetail] = useState<OrderAuditEntry | "loading" | "failed" | null>(null);
  const expanding = useRef<string | null>(null);
  expanding.current = expanded;
  const [busy, setBusy] = useState(false);
  const seq = useRef(0);
  const [panelOpen, setPanelOpen] = useState(false);
  const [action, setAction] = useState("all");
  const [actor, setActor] = useState("all");
  const [range, setRange] = useState<DateRange | undefined>();
  const [searchText, setSearchText] = useState("");
  const [search, setSearch] = useState("");
  const [actors, setActors] = useState<string[]>([]);
  const filter = useMemo<AuditFilter>(
    () => ({ orderId, action, actor, from: range?.from, to: range?.to, search: search.trim() }),
    [orderId, action, actor, range, search],
  );

  // The search applies once typing pauses.
  useEffect(() => {
    const timer = setTimeout(() => setSearch(searchText), AUDIT_SEARCH_QUIET_MS);
    return () => clearTimeout(timer);
  }, [searchText]);

  useEffect(() => {
    setActors([]);
    auditApi
      .fetchAuditActors(orderId)
      .then(setActors)
      .catch(() => setActors([]));
  }, [orderId]);

  const load = useCallback(
    async (wanted: number) => {
      // Only the newest load changes the list.
      const mine = ++seq.current;
      setLoading(true);
      try {
        const r = await auditApi.fetchAuditPage(filter, wanted);
        if (mine !== seq.current) return;
        setEntries((list) => (wanted === 1 ? r.items : [...list, ...r.items]));
        setTotal(r.totalItems);
        setPage(wanted);
      } catch (error) {
        // The list stays as it was.
        if (mine === seq.current) console.error("[AuditHistory] fetch failed:", error);
      } finally {
        if (mine === seq.current) setLoading(false);
      }
    },
    [filter],
  );
  useEffect(() => void load(1), [load]);

  // Every expansion reads the whole entry again; the list holds only what the rows show.
  async function toggle(id: string) {
    if (expanded === id) return setExpanded(null);
    setExpanded(id);
    setDetail("loading");
    try {
      const full = await auditApi.fetchAuditEntry(id);
      if (expanding.current === id) setDetail(full);
    } catch (error) {
      console.error("[AuditHistory] expand failed:", error);
      if (expanding.current !== id) return;
      setDetail("failed");
      toastError(
        ctx.at("common.error", "Error"),
        ctx.at("orders.audit.expand_failed", "Failed to load details."),
      );
    }
  }

  async function exportCsv() {
    setBusy(true);
    try {
      const all = await auditApi.fetchAllAudit(filter);
      const text = auditCsv(all, ctx, (created) =>
        auditDate(created, AUDIT_DATE_PARTS.csv, formatDate),
      );
      downloadBlob(
        new Blob([text], { type: "text/csv;charset=utf-8;" }),
        auditCsvName(orderNumber, orderId),
      );
    } catch (error) {
      console.error("[AuditHistory] export failed:", error);
      toastError(
        ctx.at("common.error", "Error"),
        ctx.at("orders.audit.export_failed", "Export failed."),
      );
    } finally {
      setBusy(false);
    }
  }

  async function printTicket() {
    const target = resolveReportEscposTarget(deviceEscposSettings());
    if (!target) {
      toast({
        title: ctx.at("orders.audit.print", "Print"),
        description: ctx.at(
          "analytics.no_printer",
          "No receipt printer configured. Set one in Settings → Printer.",
        ),
      });
      return;
    }
    setBusy(true);
    try {
      const all = await auditApi.fetchAllAudit(filter);
      const info = useSettingsStore.getState().restaurantInfo;
      const arrow = ctx.rtl ? "←" : "→";
      const rows = all.map((entry) => {
        const view = renderAuditEntry(entry, ctx);
        return {
          actionLabel: badgeLabel(entry.actionType, ctx),
          date: auditDate(entry.created, AUDIT_DATE_PARTS.ticketRow, formatDate),
          details: [headlineText(view), ...view.lines.map((l) => formatAuditLine(l, arrow))].filter(
            Boolean,
          ),
          actorName: view.actor.source === "empty" ? "" : view.actor.label,
          financialDelta: entry.financialDelta,
        };
      });
      const bytes = await buildAuditTicket(rows, {
        restaurant: {
          name: info?.name ?? "",
          address: info?.address ?? "",
          phone: info?.phone ?? "",
          logoUrl: typeof info?.logoUrl === "string" ? info.logoUrl : "",
        },
        orderLabel: orderNumber || orderId,
        filterLabel: auditFilterLabel(filter, ctx),
        widthPx: target.widthPx,
        userName: useUserStore.getState().currentUser?.name ?? "",
        now: auditDate(new Date(), AUDIT_DATE_PARTS.csv, formatDate),
        fmt: ctx.fmt,
        texts: {
          title: ctx.at("orders.audit.title", "Audit History"),
          orderId: ctx.at("orders.table.id", "Order ID"),
          empty: ctx.at("orders.audit.empty", "No audit history for this order yet."),
          user: ctx.at("orders.audit.user", "User"),
          entries: ctx.at("orders.audit.total", "Entries"),
          commonUser: ctx.at("common.user", "User"),
          unknown: ctx.at("common.unknown", "Unknown"),
          truncated: (shown, count) =>
            ctx.at("orders.audit.print_truncated", "Showing first {{shown}} of {{total}}", {
              shown,
              total: count,
            }),
        },
      });
      await sendEscPos(bytes, target);
    } catch (error) {
      console.error("[AuditHistory] print failed:", error);
      toastError(
        ctx.at("common.error", "Error"),
        ctx.at("orders.audit.print_failed", "Print failed."),
      );
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="flex flex-col gap-3" data-testid="audit-history">
      <div className="flex items-center gap-2">
        <h2 className="text-lg font-semibold">
          {ctx.at("orders.audit.title", "Audit History")}
          {total > 0 ? ` (${total})` : ""}
        </h2>
        <Button
          size="sm"
          variant={panelOpen ? "secondary" : "outline"}
          className="ms-auto"
          onClick={() => setPanelOpen((o) => !o)}
          data-testid="audit-filters"
        >
          <Filter /> {ctx.at("orders.audit.filters", "Filters")}
        </Button>
        {check("reports.order_audit.export") && (
          <Button
            size="sm"
            variant="outline"
            disabled={busy || entries.length === 0}
            onClick={() => void exportCsv()}
          >
            <Download /> {ctx.at("orders.audit.export", "Export")}
          </Button>
        )}
        {check("reports.order_audit.print") && (
          <Button
            size="sm"
            variant="outline"
            disabled={busy || entries.length === 0}
            onClick={() => void printTicket()}
          >
            <Printer /> {ctx.at("orders.audit.print", "Print")}
          </Button>
        )}
      </div>
      {panelOpen && (
        <div
          className="grid gap-3 rounded-lg border bg-card p-3 sm:grid-cols-2 lg:grid-cols-4"
          data-testid="audit-filter-panel"
        >
          <label className="flex flex-col gap-1 text-sm">
            {ctx.at("orders.audit.col_action", "Action")}
            <Select
              value={action}
              onValueChange={setAction}
              aria-label={ctx.at("orders.audit.col_action", "Action")}
              options={[
                { value: "all", label: ctx.at("orders.audit.all_actions", "All actions") },
                ...FILTER_ACTIONS.map((type) => ({
                  value: type,
                  label: badgeLabel(type, ctx),
                })),
              ]}
            />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            {ctx.at("orders.audit.user", "User")}
            <Select
              value={actor}
              onValueChange={setActor}
              aria-label={ctx.at("orders.audit.user", "User")}
              options={[
                { value: "all", label: ctx.at("orders.audit.all_users", "All users") },
                ...actors.map((name) => ({ value: name, label: name })),
              ]}
            />
          </label>
          <div className="flex flex-col gap-1 text-sm">
            {ctx.at("orders.audit.date_range", "Date range")}
            <DateRangePicker
              value={range}
              onChange={setRange}
              clearable
              placeholder={ctx.at("orders.audit.all_dates", "All dates")}
            />
          </div>
          <label className="flex flex-col gap-1 text-sm">
            {ctx.at("common.search", "Search")}
            <Input
              value={searchText}
              onChange={(e) => setSearchText(e.target.value)}
              placeholder={ctx.at("orders.audit.search_ph", "Search summary or user…")}
              data-testid="audit-search"
            />
          </label>
        </div>
      )}
      {loading && entries.length === 0 ? (
        Array.from({ length: 3 }, (_, i) => <Skeleton key={i} className="h-12 w-full" />)
      ) : entries.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {ctx.at("orders.audit.empty", "No audit history for this order yet.")}
        </p>
      ) : (
        entries.map((entry) => {
          const view = renderAuditEntry(entry, ctx);
          const others = view.lines.filter((l) => l.key !== view.headlineFromLineKey);
          const open = expanded === entry.id;
          const delta = view.financialDelta;
          return (
            <div key={entry.id} className="rounded-lg border bg-card p-3" data-testid="audit-entry">
              <button
                type="button"
                className="flex w-full items-start gap-2 text-start"
                onClick={() => void toggle(entry.id)}
              >
                {open ? (
                  <ChevronDown className="size-4" />
                ) : (
                  <ChevronRight className="size-4 rtl:rotate-180" />
                )}
                <div className="min-w-0 flex-1">
                  <div className="flex flex-wrap items-center gap-2 text-sm">
                    <Badge
                      variant="outline"
                      className={TONE_CLASS[(ACTIONS[view.actionType] ?? ACTIONS.other).tone]}
                    >
                      {badgeLabel(view.actionType, ctx)}
                    </Badge>
                    <span className="text-muted-foreground">
                      {auditDate(entry.created, AUDIT_DATE_PARTS.row, formatDate)}
                    </span>
                    {view.actor.source !== "empty" && (
                      <span title={view.actor.id}>· {view.actor.label}</span>
                    )}
                    {delta !== 0 && (
                      <span className={delta > 0 ? "text-success" : "text-destructive"}>
                        {delta > 0 ? "+" : ""}
                        {ctx.fmt(delta)}
                      </span>
                    )}
                  </div>
                  <div className="truncate font-medium" title={headlineText(view)}>
                    {headlineText(view)}
                  </div>
                  {others.length > 0 && (
                    <div className="truncate text-xs text-muted-foreground">
                      {others
                        .slice(0, 3)
                        .map((l) => formatAuditLine(l, "→"))
                        .join(" · ")}
                      {others.length > 3 ? " …" : ""}
                    </div>
                  )}
                </div>
              </button>
              {open && (
                <div className="mt-2 flex flex-col gap-1 ps-6 text-sm" data-testid="audit-detail">
                  {detail === "loading" ? (
                    <>
                      <Skeleton className="h-4 w-2/3" />
                      <Skeleton className="h-4 w-1/2" />
                    </>
                  ) : detail === "failed" ? (
                    <div className="text-destructive">
                      {ctx.at("orders.audit.expand_failed", "Failed to load details.")}
                    </div>
                  ) : (
                    <AuditEntryDetail entry={detail ?? entry} ctx={ctx} />
                  )}
                </div>
              )}
            </div>
          );
        })
      )}
      {entries.length < total && (
        <Button variant="outline" disabled={loading} onClick={() => void load(page + 1)}>
          {ctx.at("orders.audit.load_more", "Load more")}
        </Button>
      )}
    </div>
  );
}
