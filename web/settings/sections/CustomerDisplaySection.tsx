import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { invoke, isDesktopHost } from "../../shell/bridge";
import { useTranslation } from "../../i18n/translation";
import { Badge, Button, Input, Select, type BadgeVariant } from "../../ui";
import {
  displayConfig,
  loadCustomerDisplayManager,
  type CustomerDisplayManager,
  type DisplayStatus,
} from "../deviceManagers";
import { SelectRow, SettingRow, SwitchRow } from "../settingRows";
import { useDeviceDiagnostics } from "../useDeviceDiagnostics";
import { useSettingsStore } from "../useSettingsStore";
import { DisplayDiagnostics, LINE_MAX } from "./DisplayDiagnostics";
import { Panel, SectionFrame } from "./SectionFrame";

const NO_PORTS = "__none__";

const BAUD_RATES = [2400, 4800, 9600, 19200, 38400, 57600, 115200];

const STATUS: Record<DisplayStatus, [string, string, BadgeVariant]> = {
  connected: ["customer_display_status_connected", "Connected", "success"],
  connecting: ["customer_display_status_connecting", "Connecting...", "warning"],
  error: ["customer_display_status_error", "Error / Offline", "destructive"],
  disconnected: ["customer_display_status_disconnected", "Disconnected", "secondary"],
};

/** This terminal's pole display: its serial settings, welcome text, a test and diagnostics. */
export default function CustomerDisplaySection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const save = s.setCustomerDisplaySettings;
  const [ports, setPorts] = useState<string[]>([]);
  const [listing, setListing] = useState(false);
  const { manager, status, logs, clearLogs, extra } = useDeviceDiagnostics<
    DisplayStatus,
    CustomerDisplayManager,
    string
  >(loadCustomerDisplayManager, "disconnected", (m) => m.getLastPayload(), "");

  const listPorts = useCallback(async () => {
    if (!isDesktopHost) return;
    setListing(true);
    try {
      const found = await invoke<string[]>("list_serial_ports");
      const list = Array.isArray(found) ? found : [];
      setPorts(list);
      if (list.length > 0 && !useSettingsStore.getState().customerDisplayPort)
        void save({ customerDisplayPort: list[0] });
    } catch (error) {
      console.error("Failed to list serial ports:", error);
    } finally {
      setListing(false);
    }
  }, [save]);

  useEffect(() => {
    void listPorts();
  }, [listPorts]);

  const config = displayConfig(s);
  const [statusKey, statusText, statusTone] = STATUS[status] ?? STATUS.disconnected;
  const portOptions = [
    ...(s.customerDisplayPort && !ports.includes(s.customerDisplayPort)
      ? [{ value: s.customerDisplayPort, label: s.customerDisplayPort }]
      : []),
    ...ports.map((p) => ({ value: p, label: p })),
  ];
  const select = (
    field: string,
    key: string,
    title: string,
    description: string,
    value: string | number,
    options: { value: string; label: string }[],
    numeric = false,
  ) => (
    <SelectRow
      textKey={`settings.${key}`}
      title={title}
      description={description}
      value={String(value)}
      options={options}
      onValueChange={(v) => save({ [field]: numeric ? Number(v) : v })}
    />
  );
  const welcome = (
    field: "customerDisplayWelcomeLine1" | "customerDisplayWelcomeLine2",
    key: string,
    title: string,
    placeholder: string,
  ) => (
    <SettingRow
      title={t(`settings.${key}`, title)}
      description={`${s[field].length} / ${LINE_MAX} ${t("settings.chars", "chars")}`}
      control={
        <Input
          className="w-56"
          maxLength={LINE_MAX}
          placeholder={placeholder}
          aria-label={t(`settings.${key}`, title)}
          value={s[field]}
          onChange={(e) => void save({ [field]: e.target.value.slice(0, LINE_MAX) })}
        />
      }
    />
  );

  return (
    <SectionFrame
      title={t("settings.customer_display_title", "Customer Display Settings")}
      description={t(
        "settings.customer_display_desc",
        "Configure your external COM/Serial customer-facing pole display.",
      )}
      actions={
        <Badge variant={statusTone} data-testid="display-status">
          {t(`settings.${statusKey}`, statusText)}
        </Badge>
      }
    >
      <Panel title={t("settings.customer_display_title", "Customer Display Settings")}>
        <SwitchRow
          textKey="settings.customer_display_enabled"
          title="Enable Customer Display"
          description="Activate sending cart updates and transaction info to the external display."
          checked={s.customerDisplayEnabled}
          onCheckedChange={(on) => save({ customerDisplayEnabled: on })}
        />
      </Panel>
      <Panel title={t("settings.customer_display_hardware", "Hardware Connection Parameters")}>
        <SettingRow
          title={t("settings.customer_display_port", "Serial Port (COM)")}
          description={t(
            "settings.customer_display_port_desc",
            "For example /dev/ttyUSB0 or COM3.",
          )}
          control={
            <div className="flex items-center gap-2">
              <Select
                className="w-48"
                aria-label={t("settings.customer_display_port", "Serial Port (COM)")}
                placeholder={t("settings.customer_display_select_port", "Select Port")}
                value={s.customerDisplayPort || undefined}
                options={
                  portOptions.length > 0
                    ? portOptions
                    : [
                        {
                          value: NO_PORTS,
                          label: t("settings.customer_display_no_ports", "No Ports Detected"),
                          disabled: true,
                        },
                      ]
                }
                onValueChange={(v) => void save({ customerDisplayPort: v })}
              />
              <Button
                size="icon"
                variant="outline"
                disabled={listing}
                aria-label={t("common.refresh", "Refresh")}
                onClick={() => void listPorts()}
              >
                <RefreshCw className="size-4" aria-hidden="true" />
              </Button>
            </div>
          }
        />
        {select(
          "customerDisplayBaudRate",
          "customer_display_baud_rate",
          "Baud Rate",
          "Standard defaults to 9600.",
          s.customerDisplayBaudRate,
          BAUD_RATES.map((b) => ({ value: String(b), label: String(b) })),
          true,
        )}
        {select(
          "customerDisplayParity",
          "customer_display_parity",
          "Parity",
          "Error checking bit standard.",
          s.customerDisplayParity,
          [
            { value: "none", label: t("settings.parity_none", "None") },
            { value: "odd", label: t("settings.parity_odd", "Odd") },
            { value: "even", label: t("settings.parity_even", "Even") },
          ],
        )}
        {select(
          "customerDisplayDataBits",
          "customer_display_data_bits",
          "Data Bits",
          "Word sizing standard.",
          s.customerDisplayDataBits,
          [
            { value: "7", label: t("settings.data_bits_7", "7 Bits") },
            { value: "8", label: t("settings.data_bits_8", "8 Bits") },
          ],
          true,
        )}
        {select(
          "customerDisplayStopBits",
          "customer_display_stop_bits",
          "Stop Bits",
          "Line spacing bit standard.",
          s.customerDisplayStopBits,
          [
            { value: "1", label: t("settings.stop_bits_1", "1 Bit") },
            { value: "2", label: t("settings.stop_bits_2", "2 Bits") },
          ],
          true,
        )}
        {select(
          "customerDisplayEncoding",
          "customer_display_encoding",
          "Text Encoding",
          "Select UTF-8 for modern/Unicode displays, CP1256 for Arabized displays.",
          s.customerDisplayEncoding,
          [
            { value: "utf-8", label: "UTF-8 (Unicode)" },
            { value: "cp1256", label: "Windows-1256 (Arabic)" },
            { value: "ascii", label: "ASCII (English Only)" },
          ],
        )}
        <SwitchRow
          textKey="settings.customer_display_auto_reconnect"
          title="Auto Reconnect"
          description="Automatically attempt to rebuild connection on failure."
          checked={s.customerDisplayAutoReconnect}
          onCheckedChange={(on) => save({ customerDisplayAutoReconnect: on })}
        />
      </Panel>
      <Panel title={t("settings.customer_display_templates", "Welcome Screen Templates")}>
        {welcome(
          "customerDisplayWelcomeLine1",
          "customer_display_welcome_line1",
          "Welcome Message Line 1",
          "Welcome to",
        )}
        {welcome(
          "customerDisplayWelcomeLine2",
          "customer_display_welcome_line2",
          "Welcome Message Line 2",
          "Quenzo POS",
        )}
      </Panel>
      <DisplayDiagnostics
        manager={manager}
        config={config}
        logs={logs}
        lastPayload={extra}
        onClearLogs={clearLogs}
      />
    </SectionFrame>
  );
}
