import { useTranslation } from "../../shell/i18n";
import { Button, Select, Switch } from "../../ui";
import { clamp, useNumericField } from "../numericField";
import { NumericRow, SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";

const FONT_SCALES = [1, 1.25, 1.5, 1.75];

export default function GeneralSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const heldOrders = useNumericField(s.maxHeldOrders, (n) => s.setMaxHeldOrders(clamp(n, 1, 999)));
  const changeDue = useNumericField(s.changeDueHideDuration, (n) =>
    s.setPosReceiptSettings({ changeDueHideDuration: n }),
  );
  const autoClose = useNumericField(s.autoCloseDuration, (n) =>
    s.setPosReceiptSettings({ autoCloseDuration: n }),
  );
  const safeTop = useNumericField(s.safeAreaTop, (n) => s.setSafeArea({ top: n }));
  const safeBottom = useNumericField(s.safeAreaBottom, (n) => s.setSafeArea({ bottom: n }));
  const timeLimit = useNumericField(s.tableTimeLimit, (n) => s.setTableTimeLimit(n));
  const riskLimit = useNumericField(s.customerCancellationRiskLimit, (n) =>
    s.setCustomerCancellationRiskLimit(n),
  );

  const toggle = (
    key: string,
    title: string,
    description: string,
    checked: boolean,
    onChange: (on: boolean) => unknown,
    extra: { dimmed?: boolean; descriptionText?: string } = {},
  ) => (
    <SettingRow
      key={key}
      title={t(`settings.${key}`, title)}
      description={extra.descriptionText ?? t(`settings.${key}_desc`, description)}
      dimmed={extra.dimmed}
      control={
        <Switch
          checked={checked}
          onCheckedChange={(on) => void onChange(on)}
          aria-label={t(`settings.${key}`, title)}
          data-testid={`switch-${key}`}
        />
      }
    />
  );
  const orders = t("settings.orders_unit", "orders");

  return (
    <SectionFrame title={t("settings.tab_general", "General")}>
      <Panel title={t("settings.core_behavior_header", "Core POS Behavior")}>
        {toggle("show_tips", "Show POS Tips", "Offer a tip at checkout.", s.showTips, () =>
          s.toggleTips(),
        )}
        {toggle(
          "show_discount",
          "Show POS Discount",
          "Offer discounts at checkout.",
          s.showDiscount,
          () => s.toggleDiscount(),
        )}
        {toggle(
          "sound_effects",
          "Sound Effects",
          "Audio feedback for item additions, clicks and actions.",
          s.soundEnabled,
          () => s.toggleSound(),
        )}
        {toggle(
          "auto_merge",
          "Auto-Merge Same Items in Cart",
          "Adding the same item raises its quantity instead of adding a line.",
          s.autoMergeCartItems,
          () => s.toggleAutoMergeCartItems(),
        )}
        {toggle(
          "auto_checkout",
          "Auto checkout (skip checkout modal)",
          "Finalise orders with the default settings without the payment dialog.",
          s.autoCheckout,
          (on) => s.setAutoCheckout(on),
        )}
        {toggle(
          "promotions_enabled",
          "Enable Promotions",
          "Run the promotion engine and coupons on the till.",
          s.promotionsEnabled,
          (on) => s.setPromotionsEnabled(on),
        )}
        {toggle(
          "track_inventory",
          "Track Inventory",
          "Enable inventory management: ingredient usage, stock deduction, counts, waste and reports. Existing data is preserved when off.",
          s.inventoryEnabled,
          (on) => s.setInventoryEnabled(on),
        )}
        {toggle(
          "enable_pager",
          "Enable Guest Pager",
          "Offer the guest-pager action on the till.",
          s.enablePager,
          (on) => s.setEnablePager(on),
        )}
        <NumericRow
          id="max-held-orders"
          title={t("settings.max_held_orders", "Maximum Held Orders")}
          description={t(
            "settings.max_held_orders_desc",
            "Held orders allowed on this terminal before a new one can be held.",
          )}
          min={1}
          max={999}
          step={1}
          unit={orders}
          {...heldOrders}
        />
        <SettingRow
          title={t("settings.default_payment_method", "Default Payment Method (Auto Checkout)")}
          description={t(
            "settings.default_payment_method_desc",
            "Tender used by automatic checkout.",
          )}
          control={
            <Select
              aria-label={t("settings.default_payment_method", "Default Payment Method")}
              value={s.defaultPaymentMethod}
              onValueChange={(v) => void s.setDefaultPaymentMethod(v)}
              options={[
                { value: "cash", label: t("cash", "Cash") },
                { value: "card", label: t("card", "Card") },
                { value: "ewallet", label: t("app", "App") },
              ]}
            />
          }
        />
      </Panel>

      <Panel title={t("settings.interface_accessibility_header", "Interface & Accessibility")}>
        {toggle(
          "show_change_due",
          "Show Change Due",
          "Show the change due after a cash payment.",
          s.showChangeDue,
          (on) => s.setPosReceiptSettings({ showChangeDue: on }),
        )}
        <NumericRow
          title={t("settings.change_due_duration", "Change Due Hide Duration")}
          description={t(
            "settings.change_due_duration_desc",
            "How long the change due stays on screen.",
          )}
          min={500}
          max={10000}
          step={500}
          unit={t("settings.ms_unit", "ms")}
          dimmed={!s.showChangeDue}
          {...changeDue}
        />
        {toggle(
          "auto_close_modal",
          "Auto-close Modal",
          "Close the payment-success screen by itself.",
          s.autoCloseModal,
          (on) => s.setPosReceiptSettings({ autoCloseModal: on }),
        )}
        <NumericRow
          title={t("settings.auto_close_duration", "Auto-close Duration")}
          description={t("settings.auto_close_duration_desc", "Delay before it closes.")}
          min={500}
          max={10000}
          step={500}
          unit={t("settings.ms_unit", "ms")}
          dimmed={!s.autoCloseModal}
          {...autoClose}
        />
        <SettingRow
          title={t("settings.global_font_scale", "Global Font Scale")}
          description={t(
            "settings.global_font_scale_desc",
            "Scale of the text of all printed documents.",
          )}
          control={
            <div className="flex gap-1" role="group">
              {FONT_SCALES.map((scale) => (
                <Button
                  key={scale}
                  size="sm"
                  variant={s.globalFontScale === scale ? "default" : "outline"}
                  aria-pressed={s.globalFontScale === scale}
                  onClick={() => void s.setGlobalFontScale(scale)}
                >
                  {`${scale.toFixed(2)}x`}
                </Button>
              ))}
            </div>
          }
        />
        <div className="py-3 text-sm font-medium">
          {t("settings.android_safe_zones", "Android Safe Zones")}
        </div>
        <NumericRow
          title={t("settings.safe_area_top", "Top Padding (Mobile)")}
          description={t("settings.safe_area_top_desc", "Extra spacing at the top of the screen.")}
          min={0}
          max={200}
          unit="px"
          {...safeTop}
        />
        <NumericRow
          title={t("settings.safe_area_bottom", "Bottom Padding (Mobile)")}
          description={t(
            "settings.safe_area_bottom_desc",
            "Extra spacing at the bottom of the screen.",
          )}
          min={0}
          max={200}
          unit="px"
          {...safeBottom}
        />
      </Panel>

      <Panel title={t("settings.table_time_tracking", "Table Time Tracking")}>
        {toggle(
          "enable_time_tracking",
          "Enable Table Time Tracking",
          "Track how long each table is occupied.",
          s.tableTimeTrackingEnabled,
          (on) => s.setTableTimeTrackingEnabled(on),
          s.enableTableSharing
            ? {
                dimmed: true,
                descriptionText: t(
                  "settings.table_sharing_active_warning",
                  "Not available when Table Sharing is active.",
                ),
              }
            : {},
        )}
        <NumericRow
          id="table-time-limit"
          title={t("settings.table_time_limit", "Table Time Limit")}
          description={t(
            "settings.table_time_limit_desc",
            "Minutes before a table is flagged as over its time.",
          )}
          min={1}
          max={999}
          unit={t("settings.minutes_unit", "min")}
          dimmed={!s.tableTimeTrackingEnabled || s.enableTableSharing}
          {...timeLimit}
        />
        {toggle(
          "enable_table_sharing",
          "Enable Table Sharing",
          "Several orders may share one table.",
          s.enableTableSharing,
          (on) => s.setEnableTableSharing(on),
        )}
      </Panel>

      <Panel title={t("settings.automation_printing_header", "Automation & Printing")}>
        {toggle(
          "print_invoice_after_auto_checkout",
          "Print invoice after auto checkout",
          "Print the customer invoice after an automatic checkout.",
          s.printInvoiceAfterAutoCheckout,
          (on) => s.setPrintInvoiceAfterAutoCheckout(on),
        )}
        {toggle(
          "print_kitchen_ticket_after_auto_checkout",
          "Print kitchen ticket after auto checkout",
          "Print the kitchen ticket after an automatic checkout.",
          s.printKitchenTicketAfterAutoCheckout,
          (on) => s.setPrintKitchenTicketAfterAutoCheckout(on),
        )}
        {toggle(
          "auto_print_delivery_receipt",
          "Auto Print Delivery Receipt on Complete",
          "Automatically print the customer receipt immediately after finishing a delivery payment.",
          s.autoPrintDeliveryReceipt,
          (on) => s.setAutoPrintDeliveryReceipt(on),
        )}
        {toggle(
          "auto_print_delivery",
          "Auto Print After Confirm Delivery",
          "Print the order ticket after a delivery order is confirmed at the till.",
          s.autoPrintAfterConfirmDelivery,
          (on) => s.setAutoPrintAfterConfirmDelivery(on),
        )}
      </Panel>

      <Panel title={t("settings.logistics_delivery_header", "Logistics & Delivery")}>
        {toggle(
          "require_customer_delivery",
          "Require Customer for Delivery Orders",
          "A delivery order needs a customer before confirmation.",
          s.requireCustomerForDelivery,
          (on) => s.setRequireCustomerForDelivery(on),
        )}
        {toggle(
          "require_driver_delivery",
          "Require Driver for Delivery Orders",
          "A delivery order needs a driver before confirmation.",
          s.requireDriverForDelivery,
          (on) => s.setRequireDriverForDelivery(on),
        )}
        {toggle(
          "enable_confirm_delivery_pay",
          "Enable Confirm Delivery & Pay",
          "Confirm a delivery and open checkout at once; a driver must be assigned first.",
          s.enableConfirmDeliveryPay,
          (on) => s.setEnableConfirmDeliveryPay(on),
        )}
        {toggle(
          "auto_send_kitchen_delivery",
          "Auto Send to Kitchen After Confirm Delivery",
          "Send the items to the kitchen after a delivery order is confirmed.",
          s.autoSendToKitchenAfterDelivery,
          (on) => s.setAutoSendToKitchenAfterDelivery(on),
        )}
        {toggle(
          "enable_whatsapp_driver_invoices",
          "Enable Send Invoice to Driver via WhatsApp",
          "Delivery orders with a driver get a WhatsApp button to send the invoice.",
          s.enableWhatsAppDriverInvoices,
          (on) => s.setEnableWhatsAppDriverInvoices(on),
        )}
        <NumericRow
          title={t("settings.cancel_risk_limit", "Customer Cancellation Risk Limit")}
          description={t(
            "settings.cancel_risk_limit_desc",
            "Warn before confirming a delivery for a customer with this many cancelled deliveries.",
          )}
          min={0}
          max={999}
          unit={orders}
          {...riskLimit}
        />
      </Panel>
    </SectionFrame>
  );
}
