import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { normalizePrintConfigs } from "../../printing/printConfig";
import { handleSmartPrint } from "../../printing/smartPrint";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, Input, Select } from "../../ui";
import { discoverDevices, type BluetoothDevice, type UsbDevice } from "../deviceDiscovery";
import { clamp, decimalNumber, useNumericField, wholeNumber } from "../numericField";
import { useSystemPrinters } from "../printerList";
import { NumericRow, SettingRow, SwitchRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";
import { TicketLayoutSwitches } from "./TicketLayoutSwitches";
import { testReceiptOrder } from "./testPrints";

const CONNECTIONS = [
  ["bluetooth", "Bluetooth", "Paired BT device (SPP)"],
  ["network", "WiFi / LAN", "Network printer via IP"],
  ["usb", "USB", "USB-connected printer"],
  ["internal", "Built-in", "SUNMI / PAX / built-in"],
] as const;

/** The printer choice: a list of the system printers, or a free name when there are none. */
function DefaultPrinterControl() {
  const { t } = useTranslation();
  const printerName = useSettingsStore((s) => s.printerName);
  const setPrinterSettings = useSettingsStore((s) => s.setPrinterSettings);
  const { names, loading } = useSystemPrinters();
  const [text, setText] = useState(printerName);
  useEffect(() => setText(printerName), [printerName]);
  if (loading)
    return (
      <span className="text-sm text-muted-foreground">
        {t("settings.loading_printers", "Loading printers...")}
      </span>
    );
  if (names.length > 0) {
    const offline = printerName && !names.includes(printerName);
    const options = [
      ...(offline
        ? [{ value: printerName, label: `${printerName} (${t("settings.offline", "offline")})` }]
        : []),
      ...names.map((n) => ({ value: n, label: n })),
    ];
    return (
      <Select
        aria-label={t("settings.default_printer", "Default Printer Name")}
        value={printerName || undefined}
        placeholder={t("settings.select_printer", "Select a printer")}
        options={options}
        onValueChange={(v) => void setPrinterSettings({ printerName: v.trim() })}
      />
    );
  }
  const commit = () => void setPrinterSettings({ printerName: text.trim() });
  return (
    <Input
      className="w-56"
      aria-label={t("settings.default_printer", "Default Printer Name")}
      data-testid="default-printer-name"
      placeholder={t("settings.printer_placeholder", "e.g. Epson TM-T82")}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => e.key === "Enter" && commit()}
    />
  );
}

/** A text field that stores on leaving it or on Enter. */
function CommitInput({
  stored,
  onCommit,
  ...props
}: { stored: string; onCommit: (text: string) => void } & Omit<
  React.ComponentProps<typeof Input>,
  "value" | "onChange" | "onBlur"
>) {
  const [text, setText] = useState(stored);
  useEffect(() => setText(stored), [stored]);
  return (
    <Input
      {...props}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => onCommit(text)}
      onKeyDown={(e) => e.key === "Enter" && onCommit(text)}
    />
  );
}

export default function PrinterSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const receipt = normalizePrintConfigs(s.printConfigs).receipt;
  const setReceipt = (field: string, value: unknown) =>
    void s.setPrintConfigs("receipt", { ...(s.printConfigs.receipt ?? receipt), [field]: value });
  const copies = useNumericField(s.printerCopies, (n) =>
    s.setPrinterSettings({ printerCopies: n }),
  );
  const fontScale = useNumericField(
    s.globalFontScale || 1,
    (n) => s.setGlobalFontScale(clamp(n, 0.5, 3)),
    decimalNumber,
  );

  const [bluetooth, setBluetooth] = useState<BluetoothDevice[]>([]);
  const [usb, setUsb] = useState<UsbDevice[]>([]);
  const [btMessage, setBtMessage] = useState("");
  const [usbMessage, setUsbMessage] = useState("");
  const [scanning, setScanning] = useState({ bt: false, usb: false });

  const discover = useCallback(async () => {
    setScanning({ bt: true, usb: true });
    setBtMessage("");
    setUsbMessage("");
    const [bt, u] = await Promise.all([
      discoverDevices<BluetoothDevice>("get_bluetooth_printers", {
        none: "No paired printers found. Make sure Bluetooth is ON and the printer is paired in Android Settings.",
        failed: "Failed. Grant Bluetooth permission and tap Refresh.",
      }).finally(() => setScanning((x) => ({ ...x, bt: false }))),
      discoverDevices<UsbDevice>("get_usb_printers", {
        none: "No USB printers detected. Connect a USB printer and tap Refresh.",
        failed: "Failed to list USB printers.",
      }).finally(() => setScanning((x) => ({ ...x, usb: false }))),
    ]);
    setBluetooth(bt.devices);
    setBtMessage(bt.message);
    setUsb(u.devices);
    setUsbMessage(u.message);
  }, []);
  useEffect(() => {
    void discover();
  }, [discover]);

  const type = s.escposPrinterType || "bluetooth";
  const found = (n: number, message: string) => message || (n > 0 ? `${n} device(s) found ✓` : "");

  return (
    <SectionFrame title={t("settings.tab_printer", "Printer")}>
      <Panel
        title={t("settings.printer_config", "Printer Configuration")}
        description={t("settings.printer_config_desc", "Receipt printing on this terminal.")}
      >
        <SettingRow
          title={t("settings.default_printer", "Default Printer Name")}
          description={t(
            "settings.default_printer_desc",
            "System printer name for receipts. Leave blank to use OS default.",
          )}
          control={<DefaultPrinterControl />}
        />
        <NumericRow
          id="printer-copies"
          title={t("settings.num_copies", "Number of Copies")}
          description={t(
            "settings.num_copies_desc",
            "How many copies of the receipt to print for each order.",
          )}
          unit={t("settings.copies_unit", "copies")}
          min={1}
          max={10}
          step={1}
          {...copies}
        />
        <NumericRow
          title={t("settings.global_font_scale", "Global Font Scale")}
          description={t(
            "settings.global_font_scale_desc",
            "Scale of the text of all printed documents.",
          )}
          unit="x"
          min={0.5}
          max={3}
          step={0.1}
          {...fontScale}
        />
        <SwitchRow
          textKey="settings.auto_print_payment"
          title="Auto-print After Payment"
          description="Automatically trigger the print dialog when a payment is confirmed."
          checked={s.autoPrintAfterPayment}
          onCheckedChange={(on) => void s.setPrinterSettings({ autoPrintAfterPayment: on })}
        />
        <SwitchRow
          textKey="settings.escpos_receipts"
          title="Native ESC/POS receipts"
          description={
            "Send receipts and kitchen tickets to thermal printers as native ESC/POS commands (faster, no PDF). A4 print configs are unaffected; turn off to use the classic driver/PDF pipeline."
          }
          checked={s.escposReceiptsEnabled !== false}
          onCheckedChange={(on) => void s.setBluetoothSettings({ escposReceiptsEnabled: on })}
        />
        <TicketLayoutSwitches config={receipt} set={setReceipt} />
      </Panel>

      <Panel
        title={t("settings.direct_escpos", "Direct Receipt Printing (ESC/POS)")}
        actions={
          <Button
            variant="link"
            size="sm"
            title={t("settings.refresh_printer_lists", "Refresh printer lists")}
            onClick={() => void discover()}
          >
            <RefreshCw
              className={scanning.bt || scanning.usb ? "animate-spin" : undefined}
              aria-hidden="true"
            />
            {t("common.refresh", "Refresh")}
          </Button>
        }
      >
        <SwitchRow
          textKey="settings.direct_escpos_on"
          title="Print Directly to a Receipt Printer"
          description="Receipts go straight to the printer chosen here: on the network by its address and port, over USB or Bluetooth, with no print dialog."
          checked={s.escposEnabled}
          onCheckedChange={(on) => void s.setBluetoothSettings({ escposEnabled: on })}
        />
        {s.escposEnabled ? (
          <div className="flex flex-col gap-4 py-3">
            <div className="grid grid-cols-2 gap-2 md:grid-cols-4" role="group">
              {CONNECTIONS.map(([value, label, hint]) => (
                <Button
                  key={value}
                  variant={type === value ? "default" : "outline"}
                  aria-pressed={type === value}
                  className="h-auto flex-col py-2"
                  onClick={() => void s.setBluetoothSettings({ escposPrinterType: value })}
                >
                  <span>{t(`settings.conn_${value}`, label)}</span>
                  <span className="text-xs opacity-80">
                    {t(`settings.conn_${value}_desc`, hint)}
                  </span>
                </Button>
              ))}
            </div>
            <SettingRow
              title={t("settings.paper_width_label", "Paper Width")}
              description={t("settings.paper_width_dots", "58mm = 384 · 80mm = 512 or 576 dots")}
              control={
                <Select
                  aria-label={t("settings.paper_width_label", "Paper Width")}
                  value={String(s.printerWidthPx || 384)}
                  onValueChange={(v) => void s.setBluetoothSettings({ printerWidthPx: Number(v) })}
                  options={[
                    { value: "384", label: "58mm (384 dots)" },
                    { value: "512", label: "80mm (512 dots) - Compact" },
                    { value: "576", label: "80mm (576 dots) - Standard" },
                  ]}
                />
              }
            />
            <Button
              variant="outline"
              onClick={() => void handleSmartPrint(testReceiptOrder(), "receipt")}
            >
              {t("settings.send_test_receipt", "Send Test Receipt")}
            </Button>
            {type === "bluetooth" ? (
              <SettingRow
                title={t("settings.bt_printer", "Bluetooth Printer")}
                description={
                  scanning.bt
                    ? undefined
                    : found(bluetooth.length, btMessage) ||
                      t("settings.bt_printer_desc", "Select a paired thermal printer.")
                }
                control={
                  <Select
                    aria-label={t("settings.bt_printer", "Bluetooth Printer")}
                    disabled={scanning.bt}
                    placeholder={scanning.bt ? "Scanning..." : "Select Printer"}
                    value={s.bluetoothPrinterMac || undefined}
                    options={bluetooth
                      .filter((d) => d.address)
                      .map((d) => ({ value: d.address, label: `${d.name} — ${d.address}` }))}
                    onValueChange={(v) => void s.setBluetoothSettings({ bluetoothPrinterMac: v })}
                  />
                }
              />
            ) : null}
            {type === "network" ? (
              <>
                <SettingRow
                  title={t("settings.printer_ip", "Printer IP Address")}
                  description="e.g. 192.168.1.100"
                  control={
                    <CommitInput
                      className="w-44"
                      placeholder="192.168.1.100"
                      aria-label={t("settings.printer_ip", "Printer IP Address")}
                      stored={s.networkPrinterHost}
                      onCommit={(v) =>
                        void s.setBluetoothSettings({ networkPrinterHost: v.trim() })
                      }
                    />
                  }
                />
                <SettingRow
                  title={t("settings.port", "Port")}
                  description={t("settings.port_desc", "Default: 9100")}
                  control={
                    <CommitInput
                      className="w-28"
                      placeholder="9100"
                      aria-label={t("settings.port", "Port")}
                      stored={String(s.networkPrinterPort || 9100)}
                      onCommit={(v) =>
                        void s.setBluetoothSettings({ networkPrinterPort: wholeNumber(v) ?? 9100 })
                      }
                    />
                  }
                />
              </>
            ) : null}
            {type === "usb" ? (
              <SettingRow
                title={t("settings.usb_printer", "USB Printer")}
                description={
                  scanning.usb
                    ? undefined
                    : found(usb.length, usbMessage) ||
                      t("settings.usb_printer_desc", "Connect printer via USB and tap Refresh.")
                }
                control={
                  <Select
                    aria-label={t("settings.usb_printer", "USB Printer")}
                    placeholder={scanning.usb ? "Scanning..." : "Select USB Printer"}
                    value={s.usbPrinterDevice || undefined}
                    options={usb.filter((d) => d.id).map((d) => ({ value: d.id, label: d.name }))}
                    onValueChange={(v) => void s.setBluetoothSettings({ usbPrinterDevice: v })}
                  />
                }
              />
            ) : null}
            {type === "internal" ? (
              <Callout>
                <p className="font-medium">{t("settings.builtin_printer", "Built-in Printer")}</p>
                <p className="text-sm">
                  {t(
                    "settings.builtin_printer_desc",
                    "ESC/POS data is sent to 127.0.0.1:9100, the local print daemon of SUNMI, PAX, Imin and most Android POS terminals. No configuration is needed.",
                  )}
                </p>
              </Callout>
            ) : null}
          </div>
        ) : null}
      </Panel>
    </SectionFrame>
  );
}
