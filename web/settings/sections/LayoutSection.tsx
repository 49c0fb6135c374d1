import { useTranslation } from "../../i18n/translation";
import { SwitchRow } from "../settingRows";
import type { InvoiceSettings } from "../settingsDefaults";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";

const SWITCHES: readonly [keyof InvoiceSettings & string, string, string, string][] = [
  ["showLogo", "show_logo", "Show Logo", "Print the restaurant logo on documents."],
  ["showTax", "show_tax", "Show Tax", "Print the tax lines on documents."],
  ["showCashierName", "show_cashier", "Show Cashier", "Print the cashier's name."],
  ["showCustomerInfo", "show_customer", "Show Customer", "Print the customer's details."],
];

export default function LayoutSection() {
  const { t } = useTranslation();
  const invoice = useSettingsStore((s) => s.invoiceSettings);
  const setInvoiceSettings = useSettingsStore((s) => s.setInvoiceSettings);
  return (
    <SectionFrame title={t("settings.tab_layout", "Invoice")}>
      <Panel title={t("settings.visibility_controls", "Visibility Controls")}>
        {SWITCHES.map(([member, key, title, description]) => (
          <SwitchRow
            key={member}
            textKey={`settings.${key}`}
            title={title}
            description={description}
            checked={invoice[member] === true}
            onCheckedChange={(on) => setInvoiceSettings({ [member]: on })}
          />
        ))}
      </Panel>
    </SectionFrame>
  );
}
