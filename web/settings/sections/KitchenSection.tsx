import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { normalizePrintConfigs } from "../../printing/printConfig";
import { getPrinters } from "../../printing/printBlob";
import { isDesktopHost } from "../../shell/bridge";
import { useTranslation } from "../../shell/i18n";
import { Button, EmptyState, Switch } from "../../ui";
import { discoverDevices } from "../deviceDiscovery";
import { clamp, decimalNumber, useNumericField } from "../numericField";
import { normalizePrinterList, printerNames } from "../printerList";
import { NumericRow, SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { NEW_KITCHEN_PRINTER } from "./kitchenPrinterEdits";
import { KitchenPrinterCard } from "./KitchenPrinterCard";
import { Panel, SectionFrame } from "./SectionFrame";

/** Typed numbers that store at once: a text that begins with a whole number stores it. */
function leadingWhole(text: string): number | null {
  const match = /^\s*(-?\d+)/.exec(text);
  return match ? Number(match[1]) : null;
}

export default function KitchenSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const kitchen = normalizePrintConfigs(s.printConfigs).kitchen;
  const setKitchen = (field: string, value: unknown) =>
    void s.setPrintConfigs("kitchen", { ...kitchen, [field]: value });
  const fontScale = useNumericField(
    s.kitchenFontScale || 1,
    (n) => s.setKitchenFontScale(clamp(n, 0.5, 3)),
    decimalNumber,
  );
  const [systemPrinters, setSystemPrinters] = useState<string[]>([]);
  const [refreshing, setRefreshing] = useState(false);
  const [delay, setDelay] = useState(String(s.queueAutoRemoveDelay));
  const [columns, setColumns] = useState(String(s.queueDisplayColumns));

  const discover = useCallback(async () => {
    if (!isDesktopHost) return;
    const texts = { none: "", failed: "" };
    await discoverDevices("get_bluetooth_printers", texts);
    await discoverDevices("get_usb_printers", texts);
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

  const sw = (
    key: string,
    title: string,
    description: string,
    checked: boolean,
    onChange: (on: boolean) => unknown,
  ) => (
    <SettingRow
      title={t(`settings.${key}`, title)}
      description={t(`settings.${key}_desc`, description)}
      control={
        <Switch
          aria-label={t(`settings.${key}`, title)}
          checked={checked}
          onCheckedChange={(on) => void onChange(on)}
        />
      }
    />
  );
  const addPrinter = () => void s.addPrinter(NEW_KITCHEN_PRINTER);

  return (
    <SectionFrame
      title={t("settings.tab_kitchen", "Kitchen")}
      actions={
        <Button variant="outline" disabled={refreshing} onClick={() => void refresh()}>
          <RefreshCw className={refreshing ? "animate-spin" : undefined} aria-hidden="true" />
          {t("settings.refresh_printers", "Refresh Printers")}
        </Button>
      }
    >
      <Panel title={t("settings.kitchen_automation", "Kitchen Automation")}>
        {sw(
          "auto_print_invoice_after_kitchen",
          "Auto print invoice after sending to kitchen",
          "Automatically print the customer invoice immediately after the order is sent to the kitchen.",
          s.autoPrintInvoiceAfterSendToKitchen,
          (on) => s.setAutoPrintInvoiceAfterSendToKitchen(on),
        )}
        {sw(
          "auto_hold_kitchen",
          "Auto Hold After Send to Kitchen",
          "Automatically place the order on hold after sending items to the kitchen.",
          s.autoHoldAfterKitchen,
          (on) => s.setAutoHoldAfterKitchen(on),
        )}
        {sw(
          "send_to_kitchen_after_hold",
          "Send items to kitchen after hold an order",
          "Automatically send pending items to the kitchen when placing an order on hold.",
          s.sendToKitchenAfterHold,
          (on) => s.setSendToKitchenAfterHold(on),
        )}
        {sw(
          "send_kitchen_deletion_ticket",
          "Send kitchen deletion ticket",
          "Automatically print a cancellation ticket to the kitchen when an actively preparing order/item is removed or its quantity is decreased.",
          s.sendKitchenDeletionTicket,
          (on) => s.setSendKitchenDeletionTicket(on),
        )}
        {sw(
          "print_kitchen_ticket_with_prices",
          "Print kitchen ticket with prices",
          "Include item prices, subtotals, and discounts on kitchen tickets.",
          s.printKitchenTicketWithPrices,
          (on) => s.setPrintKitchenTicketWithPrices(on),
        )}
        <NumericRow
          title={t("settings.kitchen_font_scale", "Kitchen Font Scale")}
          description={t("settings.kitchen_font_scale_desc", "Text scale of kitchen tickets.")}
          unit="x"
          min={0.5}
          max={3}
          step={0.1}
          {...fontScale}
        />
        {sw(
          "hide_ticket_header",
          "Hide Ticket Header",
          "Don't print the header (logo, name, address). Tickets start at the order details.",
          kitchen.hideHeader === true,
          (on) => setKitchen("hideHeader", on),
        )}
        {sw(
          "sort_items_by_category",
          "Sort Items by Category",
          "Group printed items by category with a separator between sections. Item order is preserved within each category.",
          kitchen.sortItemsByCategory === true,
          (on) => setKitchen("sortItemsByCategory", on),
        )}
        {kitchen.sortItemsByCategory
          ? sw(
              "show_category_title",
              "Show Category Title",
              "Print the category name as a header before each section.",
              kitchen.showCategoryTitle === true,
              (on) => setKitchen("showCategoryTitle", on),
            )
          : null}
      </Panel>

      <Panel
        title={t("settings.queue_pickup", "Queue & Pickup System")}
        description={t(
          "settings.queue_pickup_desc",
          "Configure the customer-facing order status screen and order pickup flow.",
        )}
      >
        {sw(
          "enable_queue_system",
          "Enable Queue System",
          "Activate customer-facing queue board and pickup workflow.",
          s.enableQueueSystem,
          (on) => s.setEnableQueueSystem(on),
        )}
        {s.enableQueueSystem ? (
          <>
            {sw(
              "auto_assign_queue",
              "Auto-Assign Queue Number",
              "Automatically generate and assign a queue number when an order is sent to the kitchen.",
              s.autoAssignQueueNumber,
              (on) => s.setAutoAssignQueueNumber(on),
            )}
            {sw(
              "enable_pickup_sound",
              "Enable Sound Notifications",
              "Play a chime when an order is marked ready or when a pickup is confirmed.",
              s.enablePickupSound,
              (on) => s.setEnablePickupSound(on),
            )}
            {sw(
              "enable_recall",
              "Enable Recall Support",
              "Allow completed orders to be recalled back to the ready state at the pickup station.",
              s.enableRecallSupport,
              (on) => s.setEnableRecallSupport(on),
            )}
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
                const n = leadingWhole(text);
                if (n !== null) void s.setQueueAutoRemoveDelay(n);
              }}
              onCommit={() => {}}
            />
            <NumericRow
              id="kitchen-queue-columns"
              title={t("settings.queue_columns", "Queue Display Columns")}
              description={t(
                "settings.queue_columns_desc",
                "Number of columns to show on the customer queue screen.",
              )}
              unit="col"
              min={2}
              max={6}
              value={columns}
              onChange={(text) => {
                setColumns(text);
                const n = leadingWhole(text);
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
        {s.printers.length === 0 ? (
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
            {s.printers.map((printer) => (
              <KitchenPrinterCard
                key={printer.id}
                printer={printer}
                systemPrinters={systemPrinters}
                onUpdate={s.updatePrinter}
                onRemove={s.removePrinter}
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
