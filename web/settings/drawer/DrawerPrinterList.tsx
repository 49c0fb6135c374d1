import { Check, ChevronDown, ChevronUp, RefreshCw, X } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { getPrinters } from "../../printing/printBlob";
import { isDesktopHost } from "../../shell/bridge";
import { useTranslation } from "../../i18n/translation";
import { Badge, Button, cn, Input } from "../../ui";
import { discoverDevices, type BluetoothDevice, type UsbDevice } from "../deviceDiscovery";
import { normalizePrinterList } from "../printerList";
import {
  bluetoothPrinters,
  canTestEntry,
  networkPrinters,
  searchPrinters,
  SOURCE_BADGES,
  systemPrinters,
  usbPrinters,
  type DrawerPrinter,
} from "./drawerPrinters";
import { usePrintersStore } from "../../printing/usePrintersStore";

interface Scan {
  found: DrawerPrinter[];
  message: string;
  running: boolean;
}
const idle: Scan = { found: [], message: "", running: false };

/** Every printer the drawer may be wired to, searchable, each with a test of its own. */
export function DrawerPrinterList({
  chosen,
  onChoose,
  onTest,
  testing,
  results,
}: {
  chosen: string;
  onChoose: (p: DrawerPrinter) => void;
  onTest: (p: DrawerPrinter) => void;
  testing: string | null;
  results: Record<string, "ok" | "fail">;
}) {
  const { t } = useTranslation();
  const records = usePrintersStore((s) => s.printers);
  const [system, setSystem] = useState<Scan>(idle);
  const [bluetooth, setBluetooth] = useState<Scan>(idle);
  const [usb, setUsb] = useState<Scan>(idle);
  const [search, setSearch] = useState("");
  const [folded, setFolded] = useState(false);

  const scanSystem = useCallback(async () => {
    if (!isDesktopHost) return;
    setSystem((s) => ({ ...s, running: true }));
    try {
      setSystem({
        found: systemPrinters(normalizePrinterList(await getPrinters())),
        message: "",
        running: false,
      });
    } catch {
      setSystem({ ...idle });
    }
  }, []);
  const scanBluetooth = useCallback(async () => {
    setBluetooth((s) => ({ ...s, running: true }));
    const d = await discoverDevices<BluetoothDevice>("get_bluetooth_printers", {
      none: t("settings.cash_drawer_no_bt", "No paired Bluetooth printers found."),
      failed: t("settings.cash_drawer_bt_failed", "Could not scan Bluetooth. Check permissions."),
    });
    setBluetooth({ found: bluetoothPrinters(d.devices), message: d.message, running: false });
  }, [t]);
  const scanUsb = useCallback(async () => {
    setUsb((s) => ({ ...s, running: true }));
    const d = await discoverDevices<UsbDevice>("get_usb_printers", {
      none: t("settings.cash_drawer_no_usb", "No USB printers detected."),
      failed: t("settings.cash_drawer_usb_failed", "USB scan failed."),
    });
    setUsb({ found: usbPrinters(d.devices), message: d.message, running: false });
  }, [t]);
  const scanAll = useCallback(
    () => void Promise.all([scanSystem(), scanBluetooth(), scanUsb()]),
    [scanSystem, scanBluetooth, scanUsb],
  );
  useEffect(scanAll, [scanAll]);

  const all = useMemo(
    () => [...networkPrinters(records), ...system.found, ...bluetooth.found, ...usb.found],
    [records, system.found, bluetooth.found, usb.found],
  );
  const shown = searchPrinters(all, search);
  const scanning = system.running || bluetooth.running || usb.running;
  const messages = [
    [bluetooth.message, scanBluetooth],
    [usb.message, scanUsb],
  ] as const;

  return (
    <div className="flex flex-col gap-2 py-3" data-testid="drawer-printer-list">
      <div className="flex items-center gap-2">
        <div className="relative flex-1">
          <Input
            value={search}
            placeholder={t("settings.cash_drawer_search_printers", "Search printers…")}
            aria-label={t("settings.cash_drawer_search_printers", "Search printers…")}
            onChange={(e) => setSearch(e.target.value)}
          />
          {search ? (
            <button
              type="button"
              className="absolute end-2 top-1/2 -translate-y-1/2 text-muted-foreground"
              aria-label={t("settings.clear", "Clear")}
              onClick={() => setSearch("")}
            >
              <X className="size-4" aria-hidden="true" />
            </button>
          ) : null}
        </div>
        <Button variant="outline" size="sm" disabled={scanning} onClick={scanAll}>
          <RefreshCw className={cn("size-4", scanning && "animate-spin")} aria-hidden="true" />
          {t("settings.cash_drawer_refresh", "Refresh")}
        </Button>
        <Button
          variant="ghost"
          size="icon"
          aria-label={folded ? "+" : "−"}
          onClick={() => setFolded((f) => !f)}
        >
          {folded ? <ChevronDown className="size-4" /> : <ChevronUp className="size-4" />}
        </Button>
      </div>
      {folded ? null : (
        <>
          <div className="text-xs text-muted-foreground" data-testid="drawer-printer-count">
            {shown.length === 0
              ? t("settings.cash_drawer_no_printers_found", "No printers found")
              : `${shown.length} ${t("settings.cash_drawer_printers_found", "printer(s) found")}`}
            {scanning ? ` · ${t("settings.cash_drawer_scanning", "Scanning…")}` : ""}
          </div>
          {search === ""
            ? messages.map(([message, retry], i) =>
                message ? (
                  <div
                    key={i}
                    className="flex items-center justify-between text-xs text-muted-foreground"
                  >
                    <span>{message}</span>
                    <Button size="sm" variant="link" onClick={() => void retry()}>
                      {t("settings.retry", "Retry")}
                    </Button>
                  </div>
                ) : null,
              )
            : null}
          {shown.length === 0 && !scanning ? (
            <p className="text-sm text-muted-foreground">
              {search
                ? t("settings.cash_drawer_no_match_search", "No printers match your search.")
                : t(
                    "settings.cash_drawer_none_discovered",
                    "No printers discovered. Make sure printers are on and tap Refresh.",
                  )}
            </p>
          ) : (
            <ul className="flex flex-col gap-1">
              {shown.map((p) => (
                <li
                  key={p.id}
                  className={cn(
                    "flex items-center gap-2 rounded-md border p-2",
                    chosen === p.id && "border-primary bg-primary/5",
                  )}
                >
                  <button
                    type="button"
                    className="flex min-w-0 flex-1 items-center gap-2 text-start"
                    data-testid={`drawer-printer-${p.id}`}
                    onClick={() => onChoose(p)}
                  >
                    <span className="w-4">
                      {chosen === p.id ? <Check className="size-4" /> : null}
                    </span>
                    <span className="min-w-0">
                      <span className="flex flex-wrap items-center gap-1 text-sm font-medium">
                        {p.name}
                        <Badge variant="outline">
                          {t(`settings.cash_drawer_source_${p.source}`, SOURCE_BADGES[p.source])}
                        </Badge>
                        {p.enabled === false ? (
                          <Badge variant="secondary">
                            {t("settings.printer_disabled", "Disabled")}
                          </Badge>
                        ) : null}
                        {results[p.id] === "ok" ? (
                          <Badge variant="success">
                            {t("settings.cash_drawer_test_ok", "✓ OK")}
                          </Badge>
                        ) : null}
                        {results[p.id] === "fail" ? (
                          <Badge variant="destructive">
                            {t("settings.cash_drawer_test_failed", "✗ Failed")}
                          </Badge>
                        ) : null}
                      </span>
                      <span className="block truncate text-xs text-muted-foreground" dir="ltr">
                        {p.address
                          ? `${p.address}:${p.port}`
                          : p.source === "system"
                            ? `${p.portName ?? ""} · ${t("settings.cash_drawer_via_spooler", "via Windows spooler")}`
                            : ""}
                      </span>
                    </span>
                  </button>
                  {canTestEntry(p) ? (
                    <Button
                      size="sm"
                      variant="outline"
                      title={t(
                        "settings.cash_drawer_test_this_printer",
                        "Test open via this printer",
                      )}
                      disabled={testing !== null}
                      onClick={() => onTest(p)}
                    >
                      {testing === p.id
                        ? t("settings.cash_drawer_opening", "Opening…")
                        : t("settings.cash_drawer_test_entry", "Test")}
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </div>
  );
}
