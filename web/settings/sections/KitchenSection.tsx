import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { getPrinters } from "../../printing/printBlob";
import { isDesktopHost } from "../../shell/bridge";
import { useTranslation } from "../../i18n/translation";
import { Button, EmptyState } from "../../ui";
import { discoverDevices } from "../deviceDiscovery";
import { clamp, decimalNumber, useNumericField, wholeNumber } from "../numericField";
import { normalizePrinterList, printerNames } from "../printerList";
import { NumericRow, SwitchRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { NEW_KITCHEN_PRINTER } from "./kitchenPrinterEdits";
import { KitchenPrinterCard } from "./KitchenPrinterCard";
import { Panel, SectionFrame } from "./SectionFrame";
import { TicketLayoutSwitches } from "./TicketLayoutSwitches";
import { usePrintLayout } from "./usePrintLayout";
import { usePrintersStore } from "../../printing/usePrintersStore";

export default function KitchenSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const printing = usePrintersStore();
  const kitchen = usePrintLayout("kitchen");
  const fontScale = useNumericField(
    s.kitchenFontScale || 1,
    (n) => s.setKitchenFontScale(clamp(n, 0.5, 3)),
    decimalNumber,
  );
  const [systemPrinters, setSystemPrinters] = useState<string[]>([]);
  const [refreshing, setRefreshing] = useState(false);
  const [discovering, setDiscovering] = useState(false);
  const [delay, setDelay] = useState(String(s.queueAutoRemoveDelay));
  const [columns, setColumns] = useState(String(s.queueDisplayColumns));

  const discover = useCallback(async () => {
    if (!isDesktopHost) return;
    const texts = { none: "", failed: "" };
    setDiscovering(true);
    // The lists are not shown here; only a real failure is worth a line in the log.
    const bluetooth = await discoverDevices("get_bluetooth_printers", texts);
    if (bluetooth.message) console.warn("Bluetooth discovery error:", bluetooth.message);
    const usb = await discoverDevices("get_usb_printers", texts);
    if (usb.message) console.warn("USB discovery error:", usb.message);
    setDiscovering(false);
    try {
      setSystemPrinters(printerNames(normalizePrinterList(await getPrinters())));
    } catch (error) {
      console.warn("Desktop printer discovery error:", error);
    }
  }, []);
  useEffect(() => {
    void discover();
  }, [discover]);

  const refresh = async () => {
    setRefreshing(true);
    try {
      await s.syncData();
      await discover();
    } finally {
      setRefreshing(false);
    }
  };

  const addPrinter = () => void printing.addKitchenPrinter(NEW_KITCHEN_PRINTER);

  return (
    <SectionFrame
      title={t("settings.tab_kitchen", "Kitchen")}
      actions={
        <Button
          variant="outline"
          disabled={refreshing || discovering}
          onClick={() => void refresh()}
        >
          <RefreshCw
            className={refreshing || discovering ? "animate-spin" : undefined}
            aria-hidden="true"
          />
          {t("settings.refresh_printers", "Refresh Printers")}
        </Button>
      }
    >
      <Panel title={t("settings.kitchen_automation", "Kitchen Automation")}>
        <SwitchRow
          textKey="settings.auto_print_invoice_after_kitchen"
          title="Auto print invoice after sending to kitchen"
          description={
            "Automatically print the customer invoice immediately after the order is sent to the kitchen."
          }
          checked={s.autoPrintInvoiceAfterSendToKitchen}
          onCheckedChange={(on) => s.setAutoPrintInvoiceAfterSendToKitchen(on)}
        />
        <SwitchRow
          textKey="settings.auto_hold_kitchen"
          title="Auto Hold After Send to Kitchen"
          description="Automatically place the order on hold after sending items to the kitchen."
          checked={s.autoHoldAfterKitchen}
          onCheckedChange={(on) => s.setAutoHoldAfterKitchen(on)}
        />
        <SwitchRow
          textKey="settings.send_to_kitchen_after_hold"
          title="Send items to kitchen after hold an order"
          description={
            "Automatically send pending items to the kitchen when placing an order on hold."
          }
          checked={s.sendToKitchenAfterHold}
          onCheckedChange={(on) => s.setSendToKitchenAfterHold(on)}
        />
        <SwitchRow
          textKey="settings.send_kitchen_deletion_ticket"
          title="Send kitchen deletion ticket"
          description={
            "Automatically print a cancellation ticket to the kitchen when an actively preparing order/item is removed or its quantity is decreased."
          }
          checked={s.sendKitchenDeletionTicket}
          onCheckedChange={(on) => s.setSendKitchenDeletionTicket(on)}
        />
        <SwitchRow
          textKey="settings.print_kitchen_ticket_with_prices"
          title="Print kitchen ticket with prices"
          description="Include item prices, subtotals, and discounts on kitchen tickets."
          checked={s.printKitchenTicketWithPrices}
          onCheckedChange={(on) => s.setPrintKitchenTicketWithPrices(on)}
        />
        <NumericRow
          title={t("settings.kitchen_font_scale", "Kitchen Font Scale")}
          description={t("settings.kitchen_font_scale_desc", "Text scale of kitchen tickets.")}
          unit="x"
          min={0.5}
          max={3}
          step={0.1}
          {...fontScale}
        />
        <TicketLayoutSwitches config={kitchen.config} set={kitchen.set} />
      </Panel>

      <Panel
        title={t("settings.queue_pickup", "Queue & Pickup System")}
        description={t(
          "settings.queue_pickup_desc",
          "Configure the customer-facing order status screen and order pickup flow.",
        )}
      >
        <SwitchRow
          textKey="settings.enable_queue_system"
          title="Enable Queue System"
          description="Activate customer-facing queue board and pickup workflow."
          checked={s.enableQueueSystem}
          onCheckedChange={(on) => s.setEnableQueueSystem(on)}
        />
        {s.enableQueueSystem ? (
          <>
            <SwitchRow
              textKey="settings.auto_assign_queue"
              title="Auto-Assign Queue Number"
              description={
                "Automatically generate and assign a queue number when an order is sent to the kitchen."
              }
              checked={s.autoAssignQueueNumber}
              onCheckedChange={(on) => s.setAutoAssignQueueNumber(on)}
            />
            <SwitchRow
              textKey="settings.enable_pickup_sound"
              title="Enable Sound Notifications"
              description={
                "Play a chime when an order is marked ready or when a pickup is confirmed."
              }
              checked={s.enablePickupSound}
              onCheckedChange={(on) => s.setEnablePickupSound(on)}
            />
            <SwitchRow
              textKey="settings.enable_recall"
              title="Enable Recall Support"
              description={
                "Allow completed orders to be recalled back to the ready state at the pickup station."
              }
              checked={s.enableRecallSupport}
              onCheckedChange={(on) => s.setEnableRecallSupport(on)}
            />
            <NumericRow
              title={t("settings.queue_remove_delay", "Auto-Remove Delay (seconds)")}
              description={t(
                "settings.queue_remove_delay_desc",
                "Time (in seconds) before a completed pickup order disappears from the screen.",
              )}
              unit="s"
              min={1}
              max={60}
              value={delay}
              onChange={(text) => {
                setDelay(text);
                const n = wholeNumber(text);
                if (n !== null) void s.setQueueAutoRemoveDelay(n);
              }}
              onCommit={() => {}}
            />
            <NumericRow
              id="kitchen-queue-columns"
              title={t("settings.kds.queue_columns", "Queue Display Columns")}
              description={t(
                "settings.kds.queue_columns_desc",
                "Number of columns on the customer queue board.",
              )}
              unit="col"
              min={2}
              max={6}
              value={columns}
              onChange={(text) => {
                setColumns(text);
                const n = wholeNumber(text);
                if (n !== null) void s.setQueueDisplayColumns(n);
              }}
              onCommit={() => {}}
            />
          </>
        ) : null}
      </Panel>

      <Panel
        title={t("settings.kitchen_printers_config", "Kitchen Order Printers")}
        description={t(
          "settings.kitchen_printers_config_desc",
          "Assign categories to specific printers to route orders automatically across your kitchen.",
        )}
      >
        {printing.printers.length === 0 ? (
          <EmptyState
            title={t("settings.no_kitchen_printers_found", "No kitchen printers found.")}
            action={
              <Button onClick={addPrinter} data-testid="add-kitchen-printer">
                {t("settings.add_first_printer", "Add First Printer")}
              </Button>
            }
          />
        ) : (
          <div className="flex flex-col gap-3 py-3">
            {printing.printers.map((printer) => (
              <KitchenPrinterCard
                key={printer.id}
                printer={printer}
                systemPrinters={systemPrinters}
                onUpdate={printing.updatePrinter}
                onRemove={printing.removePrinter}
              />
            ))}
            <Button variant="outline" onClick={addPrinter} data-testid="add-kitchen-printer">
              {t("settings.register_new_printer", "Register New Printer")}
            </Button>
          </div>
        )}
      </Panel>
    </SectionFrame>
  );
}
