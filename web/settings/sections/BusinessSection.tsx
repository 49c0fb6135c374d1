import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Field, Input, Switch, Textarea } from "../../ui";
import { SettingRow } from "../settingRows";
import { useBusinessStore } from "../useBusinessStore";
import { useSettingsStore } from "../useSettingsStore";
import {
  DeliveryCard,
  HoursCard,
  OnlineCard,
  ProfileCard,
  SocialCard,
} from "./BusinessProfileCards";
import { SpecialDaysList, ZonesList } from "./BusinessLists";
import { Panel, SectionFrame } from "./SectionFrame";

function ReceiptPreferences() {
  const { t } = useTranslation();
  const invoice = useSettingsStore((s) => s.invoiceSettings);
  const setInvoiceSettings = useSettingsStore((s) => s.setInvoiceSettings);
  const [taxName, setTaxName] = useState(invoice.taxName);
  const [taxRate, setTaxRate] = useState(String(invoice.taxRate ?? 0));
  useEffect(() => setTaxName(invoice.taxName), [invoice.taxName]);
  useEffect(() => setTaxRate(String(invoice.taxRate ?? 0)), [invoice.taxRate]);
  const off = !invoice.showTax;
  return (
    <>
      <div className="grid gap-4 lg:grid-cols-2">
        <Panel title={t("settings.tax_config", "Tax Configuration")}>
          <SettingRow
            title={t("settings.calculate_show_tax", "Calculate & Show Tax")}
            description={t("settings.calculate_show_tax_desc", "Add the tax to the till's totals.")}
            control={
              <Switch
                aria-label={t("settings.calculate_show_tax", "Calculate & Show Tax")}
                checked={invoice.showTax}
                onCheckedChange={(showTax) => void setInvoiceSettings({ showTax })}
              />
            }
          />
          <div
            className={
              off
                ? "pointer-events-none grid grid-cols-2 gap-3 py-3 opacity-50"
                : "grid grid-cols-2 gap-3 py-3"
            }
          >
            <Field label={t("settings.tax_name_label", "Tax Name")}>
              <Input
                value={taxName}
                placeholder="TVA"
                disabled={off}
                onChange={(e) => setTaxName(e.target.value)}
                onBlur={() => taxName !== invoice.taxName && void setInvoiceSettings({ taxName })}
              />
            </Field>
            <Field label={t("settings.tax_rate_label", "Tax Rate (%)")}>
              <Input
                type="number"
                value={taxRate}
                disabled={off}
                onChange={(e) => setTaxRate(e.target.value)}
                onBlur={() => {
                  const rate = Number.parseFloat(taxRate) || 0;
                  if (rate !== invoice.taxRate) void setInvoiceSettings({ taxRate: rate });
                }}
              />
            </Field>
          </div>
        </Panel>
        <Panel title={t("settings.receipt_branding", "Receipt Branding")}>
          <div className="py-3">
            <Field
              label={t("settings.invoice_footer_label", "Invoice Footer Message")}
              hint={t(
                "settings.invoice_footer_desc",
                "This message appears at the bottom of all customer receipts.",
              )}
            >
              <Textarea
                value={invoice.footerMessage}
                onChange={(e) => void setInvoiceSettings({ footerMessage: e.target.value })}
              />
            </Field>
          </div>
        </Panel>
      </div>
      <Panel
        title={t("settings.display_preference", "Display Preference")}
        description={t("settings.display_preference_desc", "What documents show.")}
      >
        <SettingRow
          title={t("settings.show_logo", "Show Logo")}
          control={
            <Switch
              aria-label={t("settings.show_logo", "Show Logo")}
              checked={invoice.showLogo}
              onCheckedChange={(showLogo) => void setInvoiceSettings({ showLogo })}
            />
          }
        />
      </Panel>
    </>
  );
}

export default function BusinessSection() {
  const { t } = useTranslation();
  const loadZones = useBusinessStore((s) => s.loadZones);
  const loadSpecialDays = useBusinessStore((s) => s.loadSpecialDays);
  useEffect(() => {
    void loadZones();
    void loadSpecialDays();
  }, [loadZones, loadSpecialDays]);
  return (
    <SectionFrame
      title={t("settings.business_info", "Business Information")}
      description={t("settings.business_info_desc", "Your restaurant's identity and profile.")}
    >
      <ProfileCard />
      <HoursCard specialDays={<SpecialDaysList />} />
      <OnlineCard />
      <SocialCard />
      <DeliveryCard zones={<ZonesList />} />
      <ReceiptPreferences />
    </SectionFrame>
  );
}
