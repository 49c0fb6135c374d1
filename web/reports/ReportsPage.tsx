import { format } from "date-fns";
import { Z_MASK } from "../printing/zReport";
import { dayFigureRight, type DayFigureRow } from "../printing/dayFigures";
import { Calculator, ChevronDown, Download, Eye, History, Printer } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { useCashRegisterStore } from "../cash/useCashRegisterStore";
import { useOwnerAnalytics } from "../owner-analytics/useOwnerAnalytics";
import { downloadBlob } from "../printing/pdfDocuments";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { useCurrency } from "../format/currency";
import { fmtDate } from "../format/dateLocale";
import { todayRange } from "../format/dateRanges";
import { BottomNav } from "../shell/header/BottomNav";
import { messageOf } from "../shell/errorMessage";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { Badge, Button, ConfirmDialog, PageHeader } from "../ui";
import { ReportsDenied } from "./ReportsDenied";
import { CASH_METHODS, methodLabelOf, orderedMethods } from "./methodOptions";
import { NetCalculationDialog } from "./NetCalculationDialog";
import { ProfitCards, ReportCards } from "./ReportCards";
import { DayFiguresCard } from "./DayFiguresCard";
import { ReportCharts } from "./ReportCharts";
import { ReportFilterBar, type ReportFilterState } from "./ReportFilterBar";
import {
  buildProductsReportOrder,
  buildSnapshotSpoofOrder,
  buildWaitersReportOrder,
  buildZReportOrder,
  type PrintContext,
} from "./reportPrintouts";
import { printReportWithFallback } from "./printReportWithFallback";
import { reportRange } from "./reportRange";
import { reportsApi, withCashInputs } from "./reportsApi";
import { ReportTables } from "./ReportTables";
import { RolePreviewDialog } from "./RolePreviewDialog";
import { buildSalesCsv, salesCsvName } from "./salesCsv";
import { useSalesReport } from "./useSalesReport";
import { figureChanges, storedChanges, type FigureChange } from "./closureCheck";
import { zreportSnapshotsApi } from "./zreportSnapshotsApi";
import { loadMissingStores } from "../shell/sync/storeLoads";

/** The /reports screen: the sales report and Z report of a range, its printouts and closures. */
export default function ReportsPage() {
  const { t, language } = useTranslation();
  const { fmt } = useCurrency();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const { check, isMounted } = usePermission();
  const has = (section: string) => check(`reports.z_report.${section}`);
  const mayFigures = (row: DayFigureRow) => has(dayFigureRight(row));
  const registers = useCashRegisterStore((s) => s.registers);
  const users = useUserStore((s) => s.users);
  const currentUser = useUserStore((s) => s.currentUser);

  const [filters, setFilters] = useState<ReportFilterState>(() => ({
    range: todayRange(),
    fromTime: "00:00",
    toTime: "23:59",
    methods: [],
    registerId: params.get("register") ?? "",
    userName: params.get("user") ?? "",
    opening: null,
    closing: "",
  }));
  const [panelOpen, setPanelOpen] = useState(true);
  const [netOpen, setNetOpen] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [waiting, setWaiting] = useState<(() => void) | null>(null);
  const [printing, setPrinting] = useState(false);
  const [saving, setSaving] = useState(false);
  // The figures that moved since the manager counted against the screen, asked about before a
  // save; and those the saved closure holds when they differ from what was on screen.
  const [changes, setChanges] = useState<{ rows: FigureChange[]; andPrint: boolean } | null>(null);
  const [stored, setStored] = useState<FigureChange[] | null>(null);
  const change = (next: Partial<ReportFilterState>) => setFilters((f) => ({ ...f, ...next }));

  useEffect(() => {
    loadMissingStores("registers", "users");
  }, []);

  // The register and the user live in the address, rewritten in place.
  useEffect(() => {
    setParams(
      (p) => {
        const next = new URLSearchParams(p);
        for (const [key, value] of [
          ["register", filters.registerId],
          ["user", filters.userName],
        ] as const)
          if (value) next.set(key, value);
          else next.delete(key);
        return next;
      },
      { replace: true },
    );
  }, [filters.registerId, filters.userName, setParams]);

  const { start, end } = useMemo(
    () => reportRange(filters.range, filters.fromTime, filters.toTime),
    [filters.range, filters.fromTime, filters.toTime],
  );
  const cashMethods = filters.methods.filter((m) => CASH_METHODS.includes(m));
  const sales = useSalesReport({
    start,
    end,
    registerId: filters.registerId,
    userName: filters.userName,
    methods: filters.methods,
  });
  const owner = useOwnerAnalytics({
    start,
    end,
    registerId: filters.registerId,
    userId: filters.userName,
    method: cashMethods.length === 1 ? cashMethods[0] : "",
  });
  const figures = sales.figures
    ? withCashInputs(sales.figures, filters.opening, filters.closing)
    : null;

  const registerOptions = registers
    .filter((r) => r.status === "active")
    .map((r) => ({ value: r.id, label: r.name }));
  if (filters.registerId && !registerOptions.some((o) => o.value === filters.registerId))
    registerOptions.push({ value: filters.registerId, label: filters.registerId });
  const userOptions = users
    .filter((u) => u.isActive !== false && u.name)
    .map((u) => ({ value: u.name, label: u.name }));
  const registerName =
    registers.find((r) => r.id === filters.registerId)?.name || filters.registerId;
  const printFilters = {
    start,
    end,
    methodLabels: orderedMethods(filters.methods, t),
    registerName,
    userName: filters.userName,
  };
  const context = (): PrintContext => ({
    t,
    has,
    fmt,
    cashierName: currentUser?.name ?? "",
    now: new Date(),
  });
  const afterWarning = (action: () => void) => {
    if (figures && figures.pendingOrders > 0) setWaiting(() => action);
    else action();
  };

  if (!isMounted) return null;
  if (!check("report_z_view")) return <ReportsDenied testId="reports-denied" />;

  const printZ = () => {
    if (printing || !has("print") || !figures) return;
    afterWarning(async () => {
      setPrinting(true);
      try {
        // The day's figures as they are now: a sale made since the last load is on the paper.
        const fresh = await sales.reload();
        if (!fresh) {
          toastError(
            t("reports.print", "Print"),
            t(
              "reports.figures_failed",
              "The report could not be loaded. Check the connection and try again.",
            ),
          );
          return;
        }
        await printReportWithFallback(
          buildZReportOrder(
            withCashInputs(fresh, filters.opening, filters.closing),
            owner.profitability,
            printFilters,
            context(),
          ),
          "[Reports]",
        );
      } finally {
        setPrinting(false);
      }
    });
  };

  const exportCsv = async () => {
    if (!check("reports.z_report.export")) {
      toastError(
        t("reports.access_denied", "Access Denied"),
        t("reports.no_permission_export", "You do not have permission to export reports."),
      );
      return;
    }
    try {
      const withLines = await reportsApi.sales({
        from: start,
        to: end,
        registerId: filters.registerId,
        userName: filters.userName,
        methods: filters.methods,
        buckets: [],
        lines: true,
      });
      const csv = buildSalesCsv({
        figures: withCashInputs(withLines, filters.opening, filters.closing),
        profit: owner.profitability,
        registerName: filters.registerId ? registerName : "",
        userName: filters.userName,
        suppliersLoaded: true,
      });
      downloadBlob(
        new Blob([csv], { type: "text/csv;charset=utf-8" }),
        salesCsvName(filters.range?.from),
      );
    } catch (error) {
      console.error("[Reports] Export failed:", error);
      toastError(t("reports.export", "Export"), messageOf(error));
    }
  };

  const save = async (andPrint: boolean, confirmed = false) => {
    if (saving || !check("reports.z_report.closures.manage") || !figures) return;
    setSaving(true);
    setStored(null);
    try {
      let shown = figures;
      if (!confirmed) {
        // The closure stores the figures of the moment it is saved: when they moved since the
        // screen was loaded, the manager sees both and chooses.
        const fresh = await sales.reload();
        if (!fresh)
          throw new Error(
            t(
              "reports.figures_failed",
              "The report could not be loaded. Check the connection and try again.",
            ),
          );
        const now = withCashInputs(fresh, filters.opening, filters.closing);
        const rows = figureChanges(figures, now);
        if (rows.length > 0) {
          setChanges({ rows, andPrint });
          return;
        }
        shown = now;
      }
      setChanges(null);
      const saved = await zreportSnapshotsApi.create({
        from: start,
        to: end,
        registerId: filters.registerId,
        userName: filters.userName,
        methods: filters.methods,
        // Untyped, the opening is the float the server counts at the moment of saving.
        openingCash: filters.opening === null ? undefined : figures.parsedOpening,
        closingCash: figures.parsedClosing,
      });
      if (andPrint)
        await printReportWithFallback(
          buildSnapshotSpoofOrder(saved, t, has, methodLabelOf(t)),
          "[Reports]",
        );
      // The closure answers what it stored; should a sale land between the check and the save,
      // the dialog stays open with the stored figures beside the screen's.
      const differences = storedChanges(shown, saved);
      if (differences.length > 0) setStored(differences);
      else setNetOpen(false);
      const cash = has("payment_methods");
      toast({
        title: t("reports.closure_saved", "Closure saved"),
        description: cash
          ? `${t("reports.expected_cash", "Expected Cash")}: ${fmt(saved.expectedCash)} · ${t(
              "reports.cash_difference",
              "Cash Difference",
            )}: ${fmt(saved.difference)}`
          : t("reports.closures", "Closures"),
      });
    } catch (error) {
      console.error("[Reports] Save closure failed:", error);
      toastError(t("reports.calculate_net", "Calculate Net"), messageOf(error));
    } finally {
      setSaving(false);
    }
  };

  const filterBar = (
    <ReportFilterBar
      value={filters}
      onChange={change}
      registers={registerOptions}
      users={userOptions}
      canEditOpening={check("opening_amount_edit")}
      openingFloat={sales.figures?.openingFloat ?? 0}
      t={t}
    />
  );
  const badgeDate = (d: Date) =>
    Number.isNaN(d.getTime()) ? "--" : fmtDate(d, "d MMM, HH:mm", language);
  const notReady = !figures;
  const failedNotice = sales.failed && (
    <div
      role="alert"
      className="flex flex-wrap items-center justify-between gap-2 rounded-xl border border-destructive p-4 text-sm text-destructive"
      data-testid="report-failed"
    >
      <span>
        {t(
          "reports.figures_failed",
          "The report could not be loaded. Check the connection and try again.",
        )}
      </span>
      <Button variant="outline" onClick={() => void sales.reload()}>
        {t("reports.retry", "Try again")}
      </Button>
    </div>
  );

  return (
    <div className="flex min-h-screen flex-col bg-background pb-24" data-testid="reports-page">
      <PageHeader
        title={t("reports.title", "Analytics Dashboard")}
        subtitle={t("reports.subtitle", "Real-time financial performance & insights")}
        onBack={() => navigate("/")}
        actions={
          <div className="flex flex-wrap gap-2">
            {check("config_permissions") && (
              <Button variant="outline" onClick={() => setPreviewOpen(true)}>
                <Eye /> {t("zpreview.button", "Preview by role")}
              </Button>
            )}
            {check("reports.z_report.export") && (
              <Button variant="outline" onClick={exportCsv} data-testid="export-csv">
                <Download /> {t("reports.export", "Export")}
              </Button>
            )}
            <Button variant="outline" onClick={() => navigate("/reports/closures")}>
              <History /> {t("reports.closures", "Closures")}
            </Button>
            {check("reports.z_report.closures.manage") && (
              <Button
                variant="secondary"
                disabled={notReady}
                onClick={() => setNetOpen(true)}
                data-testid="calculate-net"
              >
                <Calculator /> {t("reports.calculate_net", "Calculate Net")}
              </Button>
            )}
            {has("print") && (
              <Button
                disabled={notReady || printing}
                loading={printing}
                onClick={printZ}
                data-testid="print-z"
              >
                <Printer />{" "}
                {printing ? t("reports.printing", "Printing…") : t("reports.print", "Print")}
              </Button>
            )}
          </div>
        }
      />
      <main className="space-y-4 px-gutter">
        {failedNotice}
        {check("report_filter") && (
          <section className="rounded-xl border bg-card p-4">
            <button
              type="button"
              className="flex w-full items-center justify-between gap-2 font-medium"
              onClick={() => setPanelOpen((o) => !o)}
            >
              <span className="flex items-center gap-2">
                {t("reports.filters", "Data Filters")}
                <Badge variant="secondary">
                  {badgeDate(start)} — {badgeDate(end)}
                </Badge>
              </span>
              <ChevronDown className={panelOpen ? "rotate-180" : ""} />
            </button>
            {panelOpen && <div className="pt-4">{filterBar}</div>}
          </section>
        )}
        {has("net_sales") && (
          <ProfitCards
            f={figures}
            p={owner.meta.loading ? null : owner.profitability}
            fmt={fmt}
            t={t}
          />
        )}
        <ReportCards f={figures} has={has} fmt={fmt} t={t} />
        <DayFiguresCard day={figures?.day ?? null} may={mayFigures} fmt={fmt} t={t} />
        <ReportCharts
          trend={figures?.salesTrend ?? []}
          categories={figures?.topCategories ?? []}
          fmt={fmt}
          t={t}
        />
        <ReportTables
          f={figures}
          fmt={fmt}
          t={t}
          canPrint={has("print")}
          onPrintProducts={() =>
            figures &&
            printReportWithFallback(
              buildProductsReportOrder(figures, printFilters, context()),
              "[Reports]",
            )
          }
          onPrintWaiters={() =>
            figures &&
            printReportWithFallback(
              buildWaitersReportOrder(figures, printFilters, context()),
              "[Reports]",
            )
          }
        />
        <footer className="hidden print:block">
          <div>{t("reports.generated_report", "Generated Report")}</div>
          <div>
            {t("reports.printed", "Printed")}: {format(new Date(), "dd/MM/yyyy HH:mm")}
          </div>
          <div>
            {t("reports.net_cash", "Net Cash")}:{" "}
            {figures ? (has("payment_methods") ? fmt(figures.netTotal) : Z_MASK) : ""}
          </div>
          <div className="mt-8 border-t pt-2">
            {t("reports.authorized_signature", "Authorized Signature")}
          </div>
        </footer>
      </main>
      <NetCalculationDialog
        open={netOpen}
        onOpenChange={(open) => {
          setNetOpen(open);
          if (!open) {
            setChanges(null);
            setStored(null);
          }
        }}
        f={figures}
        mayFigures={mayFigures}
        start={start}
        end={end}
        allowed={has("payment_methods")}
        fmt={fmt}
        t={t}
        language={language}
        filters={filterBar}
        saving={saving}
        onSave={(andPrint) => (andPrint ? afterWarning(() => save(true)) : save(false))}
        changes={changes?.rows ?? null}
        onSaveChanged={() => changes && void save(changes.andPrint, true)}
        stored={stored}
      />
      <ConfirmDialog
        open={waiting !== null}
        onOpenChange={(open) => !open && setWaiting(null)}
        title={t("zreport.pending_print_title", "Pending orders not included")}
        description={t(
          "zreport.pending_print_warning",
          "There are {{count}} pending orders worth {{amount}} that are not included in this Z Report.",
          { count: figures?.pendingOrders ?? 0, amount: fmt(figures?.pendingAmount ?? 0) },
        )}
        confirmLabel={t("zreport.print_anyway", "Print Anyway")}
        onConfirm={() => {
          const action = waiting;
          setWaiting(null);
          action?.();
        }}
        data-testid="pending-warning"
      />
      <RolePreviewDialog
        open={previewOpen}
        onOpenChange={setPreviewOpen}
        t={t}
        language={language}
      />
      <BottomNav />
    </div>
  );
}
