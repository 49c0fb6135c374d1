import { useTranslation } from "../../i18n/translation";
import { Button, Select } from "../../ui";
import { clamp, useNumericField } from "../numericField";
import { NumericRow, SettingRow, SwitchRow } from "../settingRows";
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

  const orders = t("settings.orders_unit", "orders");

  return (
    <SectionFrame title={t("settings.tab_general", "General")}>
      <Panel title={t("settings.core_behavior_header", "Core POS Behavior")}>
        <SwitchRow
          textKey="settings.show_tips"
          title="Show POS Tips"
          description="Offer a tip at checkout."
          checked={s.showTips}
          onCheckedChange={() => s.toggleTips()}
        />
        <SwitchRow
          textKey="settings.show_discount"
          title="Show POS Discount"
          description="Offer discounts at checkout."
          checked={s.showDiscount}
          onCheckedChange={() => s.toggleDiscount()}
        />
        <SwitchRow
          textKey="settings.sound_effects"
          title="Sound Effects"
          description="Audio feedback for item additions, clicks and actions."
          checked={s.soundEnabled}
          onCheckedChange={() => s.toggleSound()}
        />
        <SwitchRow
          textKey="settings.auto_merge"
          title="Auto-Merge Same Items in Cart"
          description="Adding the same item raises its quantity instead of adding a line."
          checked={s.autoMergeCartItems}
          onCheckedChange={() => s.toggleAutoMergeCartItems()}
        />
        <SwitchRow
          textKey="settings.auto_checkout"
          title="Auto checkout (skip checkout modal)"
          description="Finalise orders with the default settings without the payment dialog."
          checked={s.autoCheckout}
          onCheckedChange={(on) => s.setAutoCheckout(on)}
        />
        <SwitchRow
          textKey="settings.promotions_enabled"
          title="Enable Promotions"
          description="Run the promotion engine and coupons on the till."
          checked={s.promotionsEnabled}
          onCheckedChange={(on) => s.setPromotionsEnabled(on)}
        />
        <SwitchRow
          textKey="settings.track_inventory"
          title="Track Inventory"
          description={
            "Enable inventory management: ingredient usage, stock deduction, counts, waste and reports. Existing data is preserved when off."
          }
          checked={s.inventoryEnabled}
          onCheckedChange={(on) => s.setInventoryEnabled(on)}
        />
        <SwitchRow
          textKey="settings.enable_pager"
          title="Enable Guest Pager"
          description="Offer the guest-pager action on the till."
          checked={s.enablePager}
          onCheckedChange={(on) => s.setEnablePager(on)}
        />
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
              aria-label={t(
                "settings.default_payment_method",
                "Default Payment Method (Auto Checkout)",
              )}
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
        <SwitchRow
          textKey="settings.show_change_due"
          title="Show Change Due"
          description="Show the change due after a cash payment."
          checked={s.showChangeDue}
          onCheckedChange={(on) => s.setPosReceiptSettings({ showChangeDue: on })}
        />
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
        <SwitchRow
          textKey="settings.auto_close_modal"
          title="Auto-close Modal"
          description="Close the payment-success screen by itself."
          checked={s.autoCloseModal}
          onCheckedChange={(on) => s.setPosReceiptSettings({ autoCloseModal: on })}
        />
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
        <SwitchRow
          textKey="settings.enable_time_tracking"
          title="Enable Table Time Tracking"
          description="Track how long each table is occupied."
          checked={s.tableTimeTrackingEnabled}
          onCheckedChange={(on) => s.setTableTimeTrackingEnabled(on)}
          dimmed={s.enableTableSharing}
          descriptionText={
            s.enableTableSharing
              ? t(
                  "settings.table_sharing_active_warning",
                  "Not available when Table Sharing is active.",
                )
              : undefined
          }
        />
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
        <SwitchRow
          textKey="settings.enable_table_sharing"
          title="Enable Table Sharing"
          description="Several orders may share one table."
          checked={s.enableTableSharing}
          onCheckedChange={(on) => s.setEnableTableSharing(on)}
        />
      </Panel>

      <Panel title={t("settings.automation_printing_header", "Automation & Printing")}>
        <SwitchRow
          textKey="settings.print_invoice_after_auto_checkout"
          title="Print invoice after auto checkout"
          description="Print the customer invoice after an automatic checkout."
          checked={s.printInvoiceAfterAutoCheckout}
          onCheckedChange={(on) => s.setPrintInvoiceAfterAutoCheckout(on)}
        />
        <SwitchRow
          textKey="settings.print_kitchen_ticket_after_auto_checkout"
          title="Print kitchen ticket after auto checkout"
          description="Print the kitchen ticket after an automatic checkout."
          checked={s.printKitchenTicketAfterAutoCheckout}
          onCheckedChange={(on) => s.setPrintKitchenTicketAfterAutoCheckout(on)}
        />
        <SwitchRow
          textKey="settings.auto_print_delivery_receipt"
          title="Auto Print Delivery Receipt on Complete"
          description={
            "Automatically print the customer receipt immediately after finishing a delivery payment."
          }
          checked={s.autoPrintDeliveryReceipt}
          onCheckedChange={(on) => s.setAutoPrintDeliveryReceipt(on)}
        />
        <SwitchRow
          textKey="settings.auto_print_delivery"
          title="Auto Print After Confirm Delivery"
          description="Print the order ticket after a delivery order is confirmed at the till."
          checked={s.autoPrintAfterConfirmDelivery}
          onCheckedChange={(on) => s.setAutoPrintAfterConfirmDelivery(on)}
        />
      </Panel>

      <Panel title={t("settings.logistics_delivery_header", "Logistics & Delivery")}>
        <SwitchRow
          textKey="settings.require_customer_delivery"
          title="Require Customer for Delivery Orders"
          description="A delivery order needs a customer before confirmation."
          checked={s.requireCustomerForDelivery}
          onCheckedChange={(on) => s.setRequireCustomerForDelivery(on)}
        />
        <SwitchRow
          textKey="settings.require_driver_delivery"
          title="Require Driver for Delivery Orders"
          description="A delivery order needs a driver before confirmation."
          checked={s.requireDriverForDelivery}
          onCheckedChange={(on) => s.setRequireDriverForDelivery(on)}
        />
        <SwitchRow
          textKey="settings.enable_confirm_delivery_pay"
          title="Enable Confirm Delivery & Pay"
          description={
            "Confirm a delivery and open checkout at once; a driver must be assigned first."
          }
          checked={s.enableConfirmDeliveryPay}
          onCheckedChange={(on) => s.setEnableConfirmDeliveryPay(on)}
        />
        <SwitchRow
          textKey="settings.auto_send_kitchen_delivery"
          title="Auto Send to Kitchen After Confirm Delivery"
          description="Send the items to the kitchen after a delivery order is confirmed."
          checked={s.autoSendToKitchenAfterDelivery}
          onCheckedChange={(on) => s.setAutoSendToKitchenAfterDelivery(on)}
        />
        <SwitchRow
          textKey="settings.enable_whatsapp_driver_invoices"
          title="Enable Send Invoice to Driver via WhatsApp"
          description="Delivery orders with a driver get a WhatsApp button to send the invoice."
          checked={s.enableWhatsAppDriverInvoices}
          onCheckedChange={(on) => s.setEnableWhatsAppDriverInvoices(on)}
        />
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
