import { CheckCircle2, XCircle } from "lucide-react";
import { useState } from "react";
import { downloadBlob } from "../../printing/pdfDocuments";
import { useFormatters } from "../../format/formatters";
import { useTranslation } from "../../i18n/translation";
import { Button } from "../../ui";
import type { CashDrawerManager, DeviceLogEntry, DrawerAuditEntry } from "../deviceManagers";
import { Panel } from "../sections/SectionFrame";
import { OrderNumber } from "../../format/bidi";

/** "auto_payment" → "auto payment": only the first underscore, as the manager's codes read. */
const sourceLabel = (source: string) => source.replace("_", " ");

/** "10:02:03 [ERROR  ] message": the level padded to seven characters. */
export const drawerLogLine = (e: DeviceLogEntry, time: string) =>
  `${time} [${e.level.toUpperCase().padEnd(7, " ")}] ${e.message}`;

/** The manager's test, event log, last open event and in-memory record of opens. */
export function DrawerDiagnostics({
  manager,
  logs,
  onClearLogs,
  events,
  testDisabled,
  testHint,
  testing,
  onTest,
}: {
  manager: CashDrawerManager | null;
  logs: DeviceLogEntry[];
  onClearLogs: () => void;
  events: DrawerAuditEntry[];
  testDisabled: boolean;
  testHint: string;
  testing: boolean;
  onTest: () => void;
}) {
  const { t } = useTranslation();
  const { formatDate, formatTime } = useFormatters();
  const [shown, setShown] = useState(false);
  const last = events[0];
  const when = (iso: string) =>
    `${formatDate(iso)} ${formatTime(iso, { hour: "2-digit", minute: "2-digit", second: "2-digit" })}`;

  return (
    <>
      <Panel
        title={t("settings.cash_drawer_diagnostics", "Test & Diagnostics")}
        actions={
          <Button size="sm" variant="outline" onClick={onClearLogs}>
            {t("settings.cash_drawer_clear_logs", "Clear Logs")}
          </Button>
        }
      >
        <div className="flex flex-col gap-3 py-3">
          <div className="flex items-center gap-3">
            <Button
              disabled={testDisabled || testing || !manager}
              title={testHint || undefined}
              onClick={onTest}
              data-testid="drawer-test-open"
            >
              {testing
                ? t("settings.cash_drawer_opening", "Opening…")
                : t("settings.cash_drawer_test", "Test")}
            </Button>
            {testHint ? <span className="text-sm text-muted-foreground">{testHint}</span> : null}
          </div>
          {last ? (
            <div className="rounded-md border p-3 text-sm" data-testid="drawer-last-event">
              <div className="mb-1 flex items-center gap-2 font-medium">
                {last.success ? (
                  <CheckCircle2 className="size-4 text-success" aria-hidden="true" />
                ) : (
                  <XCircle className="size-4 text-destructive" aria-hidden="true" />
                )}
                {t("settings.cash_drawer_last_event", "Last Open Event")}
              </div>
              <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-xs">
                <dt>{t("settings.cash_drawer_log_time", "Time")}</dt>
                <dd>{when(last.timestamp)}</dd>
                <dt>{t("settings.cash_drawer_log_source", "Source")}</dt>
                <dd>{sourceLabel(last.source)}</dd>
                {last.cashierName ? (
                  <>
                    <dt>{t("settings.cash_drawer_log_cashier", "Cashier")}</dt>
                    <dd>{last.cashierName}</dd>
                  </>
                ) : null}
                {last.orderNumber ? (
                  <>
                    <dt>{t("settings.cash_drawer_log_order", "Order")}</dt>
                    <dd>
                      <OrderNumber value={last.orderNumber} />
                    </dd>
                  </>
                ) : null}
                {!last.success ? (
                  <>
                    <dt>{t("settings.cash_drawer_log_error", "Error")}</dt>
                    <dd className="text-destructive">{last.errorMessage}</dd>
                  </>
                ) : null}
              </dl>
            </div>
          ) : null}
          <div
            className="max-h-56 overflow-auto rounded bg-muted p-2 font-mono text-xs"
            dir="ltr"
            data-testid="drawer-logs"
          >
            {logs.map((e, i) => (
              <div key={`${e.timestamp}-${i}`}>
                {drawerLogLine(
                  e,
                  formatTime(e.timestamp, {
                    hour: "2-digit",
                    minute: "2-digit",
                    second: "2-digit",
                  }),
                )}
              </div>
            ))}
          </div>
        </div>
      </Panel>
      <Panel
        title={t("settings.cash_drawer_audit", "Audit Log")}
        description={t(
          "settings.cash_drawer_audit_desc",
          "Every drawer open attempt — cashier, order, source, outcome.",
        )}
        actions={
          <div className="flex gap-2">
            {events.length > 0 && manager ? (
              <Button
                size="sm"
                variant="outline"
                onClick={() =>
                  downloadBlob(
                    new Blob([manager.exportAuditLog()], { type: "text/csv" }),
                    `cash-drawer-audit-${new Date().toISOString().slice(0, 10)}.csv`,
                  )
                }
              >
                {t("settings.cash_drawer_export_audit", "Export CSV")}
              </Button>
            ) : null}
            <Button size="sm" variant="ghost" onClick={() => setShown((s) => !s)}>
              {shown ? t("settings.hide", "Hide") : t("settings.show", "Show")}
            </Button>
          </div>
        }
      >
        {shown ? (
          events.length === 0 ? (
            <p className="py-3 text-sm text-muted-foreground">
              {t("settings.cash_drawer_no_audit", "No open events recorded yet.")}
            </p>
          ) : (
            events.map((e, i) => (
              <div key={`${e.timestamp}-${i}`} className="flex flex-wrap gap-x-3 py-2 text-xs">
                <span className="font-medium">{sourceLabel(e.source)}</span>
                {e.orderNumber ? <OrderNumber value={e.orderNumber} /> : null}
                {e.paymentMethod ? <span>{e.paymentMethod}</span> : null}
                {e.cashierName ? <span>{e.cashierName}</span> : null}
                <span className="text-muted-foreground">{when(e.timestamp)}</span>
                {!e.success && e.errorMessage ? (
                  <span className="text-destructive">{e.errorMessage}</span>
                ) : null}
              </div>
            ))
          )
        ) : null}
      </Panel>
    </>
  );
}
