import { endOfDay, format, startOfDay } from "date-fns";
import { FileX, Printer, RotateCcw, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useCurrency } from "../format/currency";
import { Num } from "../format/bidi";
import { todayRange, type DateRange } from "../format/dateRanges";
import { messageOf } from "../shell/errorMessage";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";
import {
  BackButton,
  Badge,
  Button,
  ConfirmDialog,
  DateRangePicker,
  EmptyState,
  Input,
  LabelledTable,
  Select,
  Spinner,
  TableCell,
  TableEmpty,
  TableRow,
  cn,
} from "../ui";
import { ReportsDenied } from "./ReportsDenied";
import {
  distinct,
  filterClosures,
  NO_CLOSURE_FILTERS,
  type ClosureFilters,
} from "./closureFilters";
import { methodLabelOf } from "./methodOptions";
import { printReportWithFallback } from "./printReportWithFallback";
import { buildSnapshotSpoofOrder } from "./reportPrintouts";
import { Z_MASK } from "../printing/zReport";
import { zreportSnapshotsApi, type Snapshot } from "./zreportSnapshotsApi";

const ALL = "__all__";

function shortDate(value: string): string {
  const d = new Date(value.replace(" ", "T"));
  return Number.isNaN(d.getTime()) ? "--" : format(d, "dd/MM/yy HH:mm");
}

/** /reports/closures: the saved closures of a saved-at range, reprinted or deleted. */
export default function ClosuresPage() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const [savedAt, setSavedAt] = useState<DateRange | undefined>(() => todayRange());
  const [list, setList] = useState<Snapshot[]>([]);
  const [loading, setLoading] = useState(false);
  const [filters, setFilters] = useState<ClosureFilters>(NO_CLOSURE_FILTERS);
  const [printingId, setPrintingId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<Snapshot | null>(null);
  const load = useRef(0);

  useEffect(() => {
    if (!savedAt?.from) return;
    const mine = ++load.current;
    setLoading(true);
    zreportSnapshotsApi
      .getBySavedRange(
        startOfDay(savedAt.from).toISOString(),
        endOfDay(savedAt.to ?? savedAt.from).toISOString(),
      )
      .then((rows) => mine === load.current && setList(rows))
      .catch((error) => {
        if (mine !== load.current) return;
        console.error("[Closures] load failed:", error);
        toastError(t("reports.closures", "Closures"), messageOf(error));
        setList([]);
      })
      .finally(() => mine === load.current && setLoading(false));
  }, [savedAt, t]);

  if (isMounted && !check("report_z_view")) return <ReportsDenied />;

  const pm = check("reports.z_report.payment_methods");
  const has = (section: string) => check(`reports.z_report.${section}`);
  const shown = filterClosures(list, filters);
  const registers = distinct(list, (s) => s.registerName);
  const users = distinct(list, (s) => s.userName);
  const set = (next: Partial<ClosureFilters>) => setFilters((f) => ({ ...f, ...next }));
  const anyFilter = JSON.stringify(filters) !== JSON.stringify(NO_CLOSURE_FILTERS);
  const money = (n: number, className?: string, sign = "") => (
    <span className={className}>{pm ? <Num>{sign + fmt(n)}</Num> : Z_MASK}</span>
  );

  const print = async (s: Snapshot) => {
    if (printingId || !check("reports.z_report.print")) return;
    setPrintingId(s.id);
    try {
      await printReportWithFallback(
        buildSnapshotSpoofOrder(s, t, has, methodLabelOf(t)),
        "[Closures]",
      );
    } finally {
      setPrintingId(null);
    }
  };
  const remove = async () => {
    if (!deleting || !check("reports.z_report.closures.manage")) return;
    try {
      await zreportSnapshotsApi.delete(deleting.id);
      setList((l) => l.filter((s) => s.id !== deleting.id));
      setDeleting(null);
    } catch (error) {
      console.error("[Closures] delete failed:", error);
      toastError(t("reports.delete_closure", "Delete closure"), messageOf(error));
      throw error;
    }
  };
  const savedLabel = savedAt?.from
    ? [savedAt.from, savedAt.to]
        .filter((d): d is Date => Boolean(d))
        .map((d) => format(d, "dd/MM/yyyy"))
        .join(" - ")
    : t("reports.date_range", "Date Range");

  return (
    <div className="flex min-h-screen flex-col pb-24" data-testid="closures-page">
      <header className="flex flex-wrap items-center gap-3 px-gutter py-4">
        <BackButton onClick={() => navigate("/reports")} />
        <div className="flex-1">
          <h1 className="text-xl font-semibold">{t("reports.saved_closures", "Saved Closures")}</h1>
          <p className="text-sm text-muted-foreground">{t("reports.closures", "Closures")}</p>
        </div>
        <span className="text-sm">{t("reports.saved_at", "Saved At")}</span>
        <DateRangePicker value={savedAt} onChange={setSavedAt} placeholder={savedLabel} />
        <Button
          variant="ghost"
          size="icon"
          title={t("reports.saved_at", "Saved At")}
          onClick={() => setSavedAt(todayRange())}
        >
          <RotateCcw />
        </Button>
      </header>
      <div className="flex flex-wrap items-end gap-2 px-gutter pb-3">
        {registers.length > 0 && (
          <Select
            value={filters.registerName || ALL}
            onValueChange={(v) => set({ registerName: v === ALL ? "" : v })}
            options={[
              { value: ALL, label: t("reports.all_registers", "All Registers") },
              ...registers.map((r) => ({ value: r, label: r })),
            ]}
          />
        )}
        {users.length > 0 && (
          <Select
            value={filters.userName || ALL}
            onValueChange={(v) => set({ userName: v === ALL ? "" : v })}
            options={[
              { value: ALL, label: t("reports.all_users", "All Users") },
              ...users.map((u) => ({ value: u, label: u })),
            ]}
          />
        )}
        <DateRangePicker
          value={filters.covered}
          onChange={(covered) => set({ covered })}
          placeholder={t("reports.covered_range", "Covered Range")}
        />
        {pm && (
          <>
            <Select
              value={filters.difference}
              onValueChange={(v) => set({ difference: v as ClosureFilters["difference"] })}
              options={[
                { value: "all", label: t("reports.diff_all", "All differences") },
                { value: "zero", label: "= 0" },
                { value: "negative", label: "< 0" },
                { value: "positive", label: "> 0" },
              ]}
            />
            <Input
              className="w-24"
              inputMode="decimal"
              placeholder={t("reports.min", "Min")}
              value={filters.min}
              onChange={(e) => set({ min: e.target.value })}
            />
            <Input
              className="w-24"
              inputMode="decimal"
              placeholder={t("reports.max", "Max")}
              value={filters.max}
              onChange={(e) => set({ max: e.target.value })}
            />
          </>
        )}
        {anyFilter && (
          <Button variant="ghost" onClick={() => setFilters(NO_CLOSURE_FILTERS)}>
            {t("customers.filters.clear", "Clear filters")}
          </Button>
        )}
        <span className="ms-auto text-sm text-muted-foreground">
          {t("reports.transactions_count", "Across {{count}} transactions", {
            count: shown.length,
          })}
        </span>
      </div>
      <main className="px-gutter">
        {loading ? (
          <div className="flex items-center gap-2 p-6">
            <Spinner size="sm" /> {t("common.loading", "Loading...")}
          </div>
        ) : list.length === 0 ? (
          <EmptyState
            icon={<FileX />}
            title={t("reports.no_closures", "No saved closures for this period")}
          />
        ) : (
          <LabelledTable
            data-testid="closures-table"
            labels={[
              t("reports.saved_at", "Saved At"),
              t("reports.covered_range", "Covered Range"),
              t("reports.filters", "Data Filters"),
              t("reports.opening_cash", "Opening Cash"),
              t("reports.closing_cash", "Closing Cash"),
              t("reports.net_cash", "Net Cash"),
              t("reports.ecart", "Difference (Écart)"),
              t("reports.saved_by", "Saved By"),
            ]}
            action
          >
            {shown.length === 0 ? (
              <TableEmpty colSpan={9}>
                {t("reports.no_closures", "No saved closures for this period")}
              </TableEmpty>
            ) : (
              shown.map((s) => (
                <TableRow key={s.id} data-testid="closure-row">
                  <TableCell>{shortDate(s.created)}</TableCell>
                  <TableCell>
                    {shortDate(s.reportFrom)} — {shortDate(s.reportTo)}
                  </TableCell>
                  <TableCell>
                    {!s.registerName && !s.userName && s.methods.length === 0 ? (
                      "—"
                    ) : (
                      <span className="flex gap-1">
                        {s.registerName && <Badge variant="secondary">{s.registerName}</Badge>}
                        {s.userName && <Badge variant="outline">{s.userName}</Badge>}
                      </span>
                    )}
                  </TableCell>
                  <TableCell>{money(s.openingCash)}</TableCell>
                  <TableCell>{money(s.closingCash)}</TableCell>
                  <TableCell>{money(s.netTotal)}</TableCell>
                  <TableCell>
                    {money(
                      s.difference,
                      cn(
                        pm &&
                          (s.difference === 0
                            ? "text-success"
                            : s.difference < 0
                              ? "text-destructive"
                              : "text-warning"),
                      ),
                      s.difference > 0 ? "+" : "",
                    )}
                  </TableCell>
                  <TableCell>{s.createdBy || "—"}</TableCell>
                  <TableCell className="flex gap-1">
                    {isMounted && check("reports.z_report.print") && (
                      <Button
                        size="icon"
                        variant="ghost"
                        aria-label={t("reports.print", "Print")}
                        loading={printingId === s.id}
                        onClick={() => print(s)}
                        data-testid="print-closure"
                      >
                        <Printer />
                      </Button>
                    )}
                    {isMounted && check("reports.z_report.closures.manage") && (
                      <Button
                        size="icon"
                        variant="ghost"
                        aria-label={t("reports.delete_closure", "Delete closure")}
                        onClick={() => setDeleting(s)}
                        data-testid="delete-closure"
                      >
                        <Trash2 className="text-destructive" />
                      </Button>
                    )}
                  </TableCell>
                </TableRow>
              ))
            )}
          </LabelledTable>
        )}
      </main>
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t("reports.delete_closure", "Delete closure")}
        description={t(
          "reports.confirm_delete_closure",
          "This permanently deletes the saved closure. This cannot be undone.",
        )}
        confirmLabel={t("reports.delete_closure", "Delete closure")}
        destructive
        onConfirm={remove}
        data-testid="delete-closure-confirm"
      />
      <BottomNav />
    </div>
  );
}
