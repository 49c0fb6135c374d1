import { ChevronLeft, ChevronRight, Download, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { downloadBlob } from "../../printing/pdfDocuments";
import { cashDrawerApi, type DrawerOpenLog } from "../../pos/state/cashDrawerApi";
import { messageOf } from "../../shell/errorMessage";
import { useFormatters } from "../../format/formatters";
import { useTranslation } from "../../i18n/translation";
import { loadMissingStores } from "../../shell/sync/storeLoads";
import { toast, toastError } from "../../shell/providers/toast";
import { Button, cn, Select, Skeleton } from "../../ui";
import { Panel } from "../sections/SectionFrame";
import { ALL_USERS, AuditPeriodPicker, AuditUserPicker } from "./DrawerAuditFilters";
import {
  AUDIT_EXPORT_CAP,
  AUDIT_PAGE_SIZE,
  dayText,
  drawerAuditCsv,
  drawerAuditCsvName,
  periodBounds,
  registerLabel,
  resultView,
  type AuditPeriod,
  type ResultTone,
} from "./drawerAudit";

const RESULT_FILTERS: [string, string, string][] = [
  ["all", "drawer_audit_filter_all", "All results"],
  ["success", "drawer_audit_filter_success", "Opened"],
  ["denied_pin", "drawer_audit_filter_denied", "Denied (PIN)"],
  ["hardware_error", "drawer_audit_filter_error", "Hardware error"],
  ["pending", "drawer_audit_filter_pending", "Pending"],
];
const TONES: Record<ResultTone, { dot: string; row: string }> = {
  success: { dot: "bg-success", row: "" },
  pending: { dot: "bg-warning", row: "" },
  failure: { dot: "bg-destructive", row: "bg-destructive-soft" },
  neutral: { dot: "bg-muted-foreground", row: "" },
};

/** The restaurant's PIN-authorised drawer opens, filtered, paged and exportable. */
export function DrawerAuditTrail() {
  const { t } = useTranslation();
  const { formatDate, formatTime } = useFormatters();
  const registers = useCashRegisterStore((s) => s.registers);
  const today = dayText(new Date());
  const [period, setPeriod] = useState<AuditPeriod>("today");
  const [custom, setCustom] = useState({ from: today, to: today });
  const [userId, setUserId] = useState(ALL_USERS);
  const [result, setResult] = useState("all");
  const [page, setPage] = useState(1);
  const [items, setItems] = useState<DrawerOpenLog[]>([]);
  const [total, setTotal] = useState(0);
  const [pages, setPages] = useState(1);
  const [loading, setLoading] = useState(true);
  const [exporting, setExporting] = useState(false);
  const [error, setError] = useState("");

  useEffect(() => loadMissingStores("users"), []);

  const filters = useMemo(
    () => ({ ...periodBounds(period, custom), userId: userId || undefined, result }),
    [period, custom, userId, result],
  );
  const load = useCallback(async () => {
    setLoading(true);
    setError("");
    try {
      const answer = await cashDrawerApi.listLogs(filters, page, AUDIT_PAGE_SIZE);
      setItems(answer.items);
      setTotal(answer.totalItems);
      setPages(Math.max(1, answer.totalPages));
    } catch (e) {
      setError(messageOf(e, t("settings.drawer_audit_load_failed", "Failed to load audit log")));
      setItems([]);
      setTotal(0);
    } finally {
      setLoading(false);
    }
  }, [filters, page, t]);
  useEffect(() => {
    void load();
  }, [load]);

  const refilter = (apply: () => void) => {
    apply();
    setPage(1);
  };
  const register = (stored: string) => registerLabel(stored, registers);
  const runExport = async () => {
    setExporting(true);
    try {
      const answer = await cashDrawerApi.exportLogs(filters, AUDIT_EXPORT_CAP);
      const titles = [
        t("settings.drawer_audit_col_when", "When"),
        t("user", "User"),
        t("settings.drawer_audit_col_register", "Cash Register"),
        t("drawer_audit_col_reason", "Reason"),
        t("drawer_audit_col_result", "Result"),
        t("settings.cash_drawer_log_error", "Error"),
      ];
      downloadBlob(
        new Blob([drawerAuditCsv(answer.items, titles, register)], { type: "text/csv" }),
        drawerAuditCsvName(),
      );
      if (answer.capped)
        toast({
          title: t(
            "drawer_audit_export_capped",
            "Export truncated to the most recent 20,000 rows. Narrow the date range for a full export.",
          ),
        });
    } catch (e) {
      toastError(t("drawer_audit_export_failed", "Export failed"), messageOf(e));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Panel
      title={t("drawer_audit_title", "Manual Open Audit Trail")}
      description={t(
        "drawer_audit_desc",
        "Every PIN-authorized drawer open — who, when, register, reason and result.",
      )}
      actions={
        <div className="flex gap-2">
          <Button size="sm" variant="outline" disabled={loading} onClick={() => void load()}>
            <RefreshCw className="size-4" aria-hidden="true" />
            {t("common.refresh", "Refresh")}
          </Button>
          <Button
            size="sm"
            variant="outline"
            disabled={exporting || total === 0}
            onClick={() => void runExport()}
            data-testid="drawer-audit-export"
          >
            <Download className="size-4" aria-hidden="true" />
            {t("settings.cash_drawer_export_audit", "Export CSV")}
          </Button>
        </div>
      }
    >
      <div className="flex flex-col gap-3 py-3" data-testid="drawer-audit">
        <div className="flex flex-wrap items-center gap-2">
          <AuditPeriodPicker
            period={period}
            custom={custom}
            onChoose={(next, range) =>
              refilter(() => {
                if (range) setCustom(range);
                setPeriod(next);
              })
            }
          />
          <AuditUserPicker userId={userId} onChoose={(id) => refilter(() => setUserId(id))} />
          <Select
            size="sm"
            className="w-44"
            aria-label={t("drawer_audit_col_result", "Result")}
            value={result}
            options={RESULT_FILTERS.map(([value, key, text]) => ({ value, label: t(key, text) }))}
            onValueChange={(v) => refilter(() => setResult(v))}
          />
          <span className="text-sm text-muted-foreground" data-testid="drawer-audit-total">
            {loading ? "…" : t("drawer_audit_total", "{{count}} records", { count: total })}
          </span>
        </div>
        {error ? <p className="text-sm text-destructive">{error}</p> : null}
        {loading ? (
          Array.from({ length: 8 }, (_, i) => <Skeleton key={i} className="h-10 w-full" />)
        ) : items.length === 0 ? (
          error ? null : (
            <p className="py-4 text-center text-sm text-muted-foreground">
              {t("drawer_audit_empty_filtered", "No drawer-open attempts match these filters.")}
            </p>
          )
        ) : (
          <ul className="flex flex-col divide-y rounded-md border" data-testid="drawer-audit-rows">
            {items.map((log) => {
              const view = resultView(log.result, t);
              const tone = TONES[view.tone];
              return (
                <li
                  key={log.id}
                  className={cn(
                    "flex flex-wrap items-center gap-x-3 gap-y-1 p-2 text-sm",
                    tone.row,
                  )}
                >
                  <span className={cn("size-2 rounded-full", tone.dot)} aria-hidden="true" />
                  <span className="font-medium">{view.label}</span>
                  <span>{log.userName || "—"}</span>
                  {log.cashRegister ? (
                    <span className="text-muted-foreground" title={log.cashRegister}>
                      {register(log.cashRegister)}
                    </span>
                  ) : null}
                  {log.reason ? (
                    <span className="text-muted-foreground">· {log.reason}</span>
                  ) : null}
                  <span className="ms-auto text-xs text-muted-foreground">
                    {log.created ? `${formatDate(log.created)} ${formatTime(log.created)}` : ""}
                  </span>
                  {log.errorMessage && log.result !== "denied_pin" ? (
                    <span className="w-full text-xs text-destructive">{log.errorMessage}</span>
                  ) : null}
                </li>
              );
            })}
          </ul>
        )}
        {!loading && total > 0 ? (
          <div className="flex items-center justify-between text-sm">
            <span data-testid="drawer-audit-page">
              {t("drawer_audit_page", "Page {{page}} of {{pages}}", { page, pages })}
            </span>
            <div className="flex gap-1">
              <Button
                size="icon"
                variant="outline"
                aria-label="previous"
                disabled={page <= 1 || loading}
                onClick={() => setPage((p) => p - 1)}
              >
                <ChevronLeft className="size-4 rtl:rotate-180" aria-hidden="true" />
              </Button>
              <Button
                size="icon"
                variant="outline"
                aria-label="next"
                disabled={page >= pages || loading}
                onClick={() => setPage((p) => p + 1)}
                data-testid="drawer-audit-next"
              >
                <ChevronRight className="size-4 rtl:rotate-180" aria-hidden="true" />
              </Button>
            </div>
          </div>
        ) : null}
      </div>
    </Panel>
  );
}
