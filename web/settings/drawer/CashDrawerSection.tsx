import { useEffect, useState } from "react";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { drawerRegisterName } from "../../pos/payment/drawerOpening";
import { useTranslation } from "../../i18n/translation";
import { Badge, Input, type BadgeVariant } from "../../ui";
import {
  loadCashDrawerManager,
  type CashDrawerManager,
  type DrawerAuditEntry,
  type DrawerStatus,
} from "../deviceManagers";
import type { LocalSettings } from "../settingsDefaults";
import { SelectRow, SettingRow, SwitchRow } from "../settingRows";
import { Panel, SectionFrame } from "../sections/SectionFrame";
import { useDeviceDiagnostics } from "../useDeviceDiagnostics";
import { useSettingsStore } from "../useSettingsStore";
import { DrawerAuditTrail } from "./DrawerAuditTrail";
import { DrawerDiagnostics } from "./DrawerDiagnostics";
import { DrawerPrinterList } from "./DrawerPrinterList";
import { choiceFields, type DrawerPrinter } from "./drawerPrinters";
import { loggedTestPulse } from "./drawerTestPulse";

type NumberField =
  | "cashDrawerPrinterPort"
  | "cashDrawerPulseOnTime"
  | "cashDrawerPulseOffTime"
  | "cashDrawerOpenDelay";

/** An empty field stores 0; a typed value outside the arrows' range is stored as typed. */
const fieldNumber = (text: string) => {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? 0 : n;
};

/** How this terminal opens its cash drawer, its tests, its diagnostics and the audit trail. */
export default function CashDrawerSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const save = (patch: Partial<LocalSettings>) => void s.setCashDrawerSettings(patch);
  const registers = useCashRegisterStore((r) => r.registers);
  const {
    manager,
    status,
    logs,
    clearLogs,
    extra: events,
    reread,
  } = useDeviceDiagnostics<DrawerStatus, CashDrawerManager, DrawerAuditEntry[]>(
    loadCashDrawerManager,
    "idle",
    (m) => m.getAuditLog(),
    [],
  );
  const [chosen, setChosen] = useState(s.cashDrawerAssociatedPrinterId);
  useEffect(() => setChosen(s.cashDrawerAssociatedPrinterId), [s.cashDrawerAssociatedPrinterId]);
  const [entryTest, setEntryTest] = useState<string | null>(null);
  const [results, setResults] = useState<Record<string, "ok" | "fail">>({});
  const [testing, setTesting] = useState(false);

  const type = s.cashDrawerConnectionType;
  const pulse = {
    pulsePin: s.cashDrawerPulsePin,
    pulseOnTime: s.cashDrawerPulseOnTime,
    pulseOffTime: s.cashDrawerPulseOffTime,
  };
  const refusal = {
    refusedTitle: t("settings.cash_drawer_test_refused_title", "Drawer test refused"),
    refused: (code: string) =>
      t("settings.cash_drawer_test_refused", "The data server did not allow the test ({{code}}).", {
        code,
      }),
  };
  const register = drawerRegisterName(registers) ?? "";

  const testEntry = async (p: DrawerPrinter) => {
    if (!manager || entryTest) return;
    setEntryTest(p.id);
    setResults(({ [p.id]: _cleared, ...rest }) => rest);
    const outcome = await loggedTestPulse(
      () =>
        p.source === "system" && !p.address
          ? manager.testWithRawPrinter(p.printerName ?? p.name, pulse)
          : manager.testWithOverride({
              connectionType: p.source === "network" ? "network" : "printer_trigger",
              host: p.address,
              port: p.port || 9100,
              ...pulse,
            }),
      refusal,
      register,
    );
    if (outcome !== "refused") setResults((r) => ({ ...r, [p.id]: outcome }));
    setEntryTest(null);
    reread();
  };
  const testOpen = async () => {
    if (!manager || testing) return;
    setTesting(true);
    await loggedTestPulse(() => manager.test(), refusal, register);
    setTesting(false);
    reread();
  };

  const needsPrinter = type === "printer_trigger" && !s.cashDrawerAssociatedPrinterId;
  const [badgeKey, badgeText, tone]: [string, string, BadgeVariant] =
    status === "open"
      ? ["cash_drawer_status_open", "Open", "success"]
      : status === "opening"
        ? ["cash_drawer_status_opening", "Opening…", "warning"]
        : status === "error"
          ? ["cash_drawer_status_error", "Error", "destructive"]
          : s.cashDrawerEnabled
            ? ["cash_drawer_status_idle", "Idle / Ready", "success"]
            : ["cash_drawer_status_disabled", "Disabled", "secondary"];

  const numberRow = (
    field: NumberField,
    key: string,
    title: string,
    range: [number, number, number],
  ) => (
    <SettingRow
      title={t(`settings.${key}`, title)}
      description={t(`settings.${key}_desc`, "")}
      control={
        <Input
          type="number"
          size="sm"
          className="w-28"
          min={range[0]}
          max={range[1]}
          step={range[2]}
          aria-label={t(`settings.${key}`, title)}
          value={String(s[field])}
          onChange={(e) => save({ [field]: fieldNumber(e.target.value) })}
        />
      }
    />
  );
  const selectRow = (
    field: keyof LocalSettings,
    key: string,
    title: string,
    options: { value: string; label: string }[],
    numeric = false,
  ) => (
    <SelectRow
      textKey={`settings.${key}`}
      title={title}
      className="w-60"
      value={String(s[field])}
      options={options}
      onValueChange={(v) => save({ [field]: numeric ? Number(v) : v })}
    />
  );
  const behaviourSwitches = [
    ["cashDrawerRequirePin", "cash_drawer_require_pin", "Require Security PIN"],
    ["cashDrawerRequireReason", "cash_drawer_require_reason", "Require a Reason"],
    ["cashDrawerConfirmBeforeManual", "cash_drawer_confirm_manual", "Confirm Before Manual Open"],
    ["cashDrawerAutoReconnect", "cash_drawer_auto_reconnect", "Auto-Retry on Failure"],
  ] as const;

  return (
    <SectionFrame
      title={t("settings.cash_drawer_title", "Cash Drawer")}
      description={t(
        "settings.cash_drawer_desc",
        "Configure automatic and manual cash drawer control with full audit logging.",
      )}
      actions={
        <Badge variant={tone} data-testid="drawer-status">
          {t(`settings.${badgeKey}`, badgeText)}
        </Badge>
      }
    >
      <Panel title={t("settings.cash_drawer_title", "Cash Drawer")}>
        <SwitchRow
          textKey="settings.cash_drawer_enabled"
          title="Enable Cash Drawer"
          description="Allow the POS to send open commands to the cash drawer."
          checked={s.cashDrawerEnabled}
          onCheckedChange={(on) => save({ cashDrawerEnabled: on })}
          testId="drawer-enabled"
        />
      </Panel>
      <Panel title={t("settings.cash_drawer_hardware", "Hardware Connection")}>
        {selectRow("cashDrawerConnectionType", "cash_drawer_connection_type", "Connection Type", [
          {
            value: "printer_trigger",
            label: t("settings.cash_drawer_conn_printer", "Printer Trigger (ESC/POS)"),
          },
          {
            value: "network",
            label: t("settings.cash_drawer_conn_network", "Direct Network (TCP)"),
          },
          { value: "usb", label: t("settings.cash_drawer_conn_usb", "USB (future)") },
          { value: "com", label: t("settings.cash_drawer_conn_com", "Serial / COM Port") },
        ])}
        {type === "printer_trigger" ? (
          <div className="py-3">
            <div className="text-sm font-medium">
              {t("settings.cash_drawer_associated_printer", "Associated Printer")}
            </div>
            <div className="text-xs text-muted-foreground">
              {t(
                "settings.cash_drawer_associated_printer_desc",
                "Select the kitchen/receipt printer the drawer is wired to.",
              )}
            </div>
            <DrawerPrinterList
              chosen={chosen}
              testing={entryTest}
              results={results}
              onTest={(p) => void testEntry(p)}
              onChoose={(p) => {
                setChosen(p.id);
                save(choiceFields(p));
              }}
            />
          </div>
        ) : null}
        {type === "printer_trigger" || type === "network" ? (
          <SettingRow
            title={t("settings.cash_drawer_host", "Printer / Device Host")}
            description={t(
              "settings.cash_drawer_host_desc",
              "IP address of the printer or drawer.",
            )}
            control={
              <div className="flex items-center gap-2" dir="ltr">
                <Input
                  size="sm"
                  className="w-40"
                  placeholder="192.168.1.100"
                  aria-label={t("settings.cash_drawer_host", "Printer / Device Host")}
                  value={s.cashDrawerPrinterHost}
                  onChange={(e) => save({ cashDrawerPrinterHost: e.target.value })}
                />
                <Input
                  type="number"
                  size="sm"
                  className="w-24"
                  placeholder="9100"
                  aria-label={t("settings.cash_drawer_port", "Port")}
                  value={String(s.cashDrawerPrinterPort)}
                  onChange={(e) => save({ cashDrawerPrinterPort: fieldNumber(e.target.value) })}
                />
              </div>
            }
          />
        ) : null}
        {type === "com" ? (
          <SettingRow
            title={t("settings.cash_drawer_com_port", "COM / Serial Port")}
            description={t(
              "settings.cash_drawer_com_port_desc",
              "Serial port the drawer is connected to.",
            )}
            control={
              <Input
                size="sm"
                className="w-40"
                placeholder="COM3"
                aria-label={t("settings.cash_drawer_com_port", "COM / Serial Port")}
                value={s.cashDrawerComPort}
                onChange={(e) => save({ cashDrawerComPort: e.target.value })}
              />
            }
          />
        ) : null}
      </Panel>
      <Panel title={t("settings.cash_drawer_pulse", "ESC/POS Pulse Settings")}>
        {selectRow(
          "cashDrawerPulsePin",
          "cash_drawer_pin",
          "Drawer Pin",
          [
            { value: "0", label: t("settings.cash_drawer_pin_2", "Pin 2 (Default)") },
            { value: "1", label: t("settings.cash_drawer_pin_5", "Pin 5") },
          ],
          true,
        )}
        {numberRow(
          "cashDrawerPulseOnTime",
          "cash_drawer_on_time",
          "Pulse On-Time (ms)",
          [10, 500, 10],
        )}
        {numberRow(
          "cashDrawerPulseOffTime",
          "cash_drawer_off_time",
          "Pulse Off-Time (ms)",
          [10, 2000, 10],
        )}
      </Panel>
      <Panel title={t("settings.cash_drawer_behaviour", "Open Behaviour")}>
        {selectRow("cashDrawerOpenCondition", "cash_drawer_open_condition", "Auto-Open Condition", [
          { value: "cash_only", label: t("settings.cash_drawer_cond_cash", "Cash payments only") },
          {
            value: "all_payments",
            label: t("settings.cash_drawer_cond_all", "All payment methods"),
          },
          {
            value: "disabled",
            label: t("settings.cash_drawer_cond_disabled", "Never (manual only)"),
          },
        ])}
        {numberRow(
          "cashDrawerOpenDelay",
          "cash_drawer_open_delay",
          "Open Delay After Receipt (ms)",
          [0, 10000, 100],
        )}
        {behaviourSwitches.map(([field, key, title]) => (
          <SwitchRow
            key={field}
            textKey={`settings.${key}`}
            title={title}
            description=""
            checked={s[field]}
            onCheckedChange={(on) => save({ [field]: on })}
          />
        ))}
      </Panel>
      <DrawerDiagnostics
        manager={manager}
        logs={logs}
        events={events}
        onClearLogs={clearLogs}
        testDisabled={needsPrinter}
        testHint={
          needsPrinter ? t("settings.cash_drawer_select_first", "Select a printer above first") : ""
        }
        testing={testing}
        onTest={() => void testOpen()}
      />
      <DrawerAuditTrail />
    </SectionFrame>
  );
}
