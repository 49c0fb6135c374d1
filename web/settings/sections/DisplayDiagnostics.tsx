import { useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, Input } from "../../ui";
import type {
  CustomerDisplayConfig,
  CustomerDisplayManager,
  DeviceLogEntry,
} from "../deviceManagers";
import { Panel } from "./SectionFrame";

export const LINE_MAX = 20;

/** "[HH:MM:SS][LEVEL] message", the time of day in UTC. */
export const displayLogLine = (e: DeviceLogEntry) =>
  `[${e.timestamp.slice(11, 19)}][${e.level.toUpperCase()}] ${e.message}`;

/** The display's test message, clearing, last frame and event log. */
export function DisplayDiagnostics({
  manager,
  config,
  logs,
  lastPayload,
  onClearLogs,
}: {
  manager: CustomerDisplayManager | null;
  config: CustomerDisplayConfig;
  logs: DeviceLogEntry[];
  lastPayload: string;
  onClearLogs: () => void;
}) {
  const { t } = useTranslation();
  const [test1, setTest1] = useState("Hello World");
  const [test2, setTest2] = useState("Testing Display");
  return (
    <>
      <Panel title={t("settings.customer_display_test_conn", "Test Connection")}>
        <div className="flex flex-col gap-3 py-3">
          <div className="grid gap-3 sm:grid-cols-2">
            <Input
              maxLength={LINE_MAX}
              aria-label={t("settings.customer_display_test_line1", "Line 1 Test")}
              placeholder={t("settings.customer_display_test_placeholder1", "Test message 1...")}
              value={test1}
              onChange={(e) => setTest1(e.target.value.slice(0, LINE_MAX))}
            />
            <Input
              maxLength={LINE_MAX}
              aria-label={t("settings.customer_display_test_line2", "Line 2 Test")}
              placeholder={t("settings.customer_display_test_placeholder2", "Test message 2...")}
              value={test2}
              onChange={(e) => setTest2(e.target.value.slice(0, LINE_MAX))}
            />
          </div>
          <div className="flex gap-2">
            <Button
              disabled={!manager}
              onClick={() =>
                void manager
                  ?.testConnection(config, test1, test2)
                  .catch((error) => console.error("Failed to send test message:", error))
              }
            >
              {t("settings.customer_display_send_test", "Send Test")}
            </Button>
            <Button
              variant="outline"
              disabled={!manager}
              onClick={() => {
                try {
                  manager?.clear();
                } catch (error) {
                  console.error("Failed to clear display:", error);
                }
              }}
            >
              {t("settings.customer_display_clear_screen", "Clear Screen")}
            </Button>
          </div>
        </div>
      </Panel>
      <Panel
        title={t("settings.customer_display_diagnostics", "Diagnostics Panel")}
        actions={
          <Button size="sm" variant="outline" onClick={onClearLogs}>
            {t("settings.customer_display_clear_logs", "Clear Logs")}
          </Button>
        }
      >
        <div className="flex flex-col gap-3 py-3">
          <div>
            <div className="text-sm font-medium">
              {t("settings.customer_display_last_payload", "Last Payload")}
            </div>
            <pre
              className="mt-1 whitespace-pre-wrap rounded bg-muted p-2 font-mono text-xs"
              data-testid="display-last-payload"
            >
              {lastPayload || t("settings.customer_display_no_payload", "No data written yet.")}
            </pre>
          </div>
          <div>
            <div className="text-sm font-medium">
              {t("settings.customer_display_logs", "System Event Logs")}
            </div>
            <div
              className="mt-1 max-h-64 overflow-auto rounded bg-muted p-2 font-mono text-xs"
              dir="ltr"
              data-testid="display-logs"
            >
              {logs.length === 0
                ? t("settings.customer_display_no_logs", "No event logs recorded.")
                : logs.map((e, i) => <div key={`${e.timestamp}-${i}`}>{displayLogLine(e)}</div>)}
            </div>
          </div>
        </div>
      </Panel>
    </>
  );
}
