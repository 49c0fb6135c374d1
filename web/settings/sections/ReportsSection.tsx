import { useState } from "react";
import type { PrintConfig } from "../../printing/printConfig";
import { printStatementTicket } from "../../customers/statements/statementTicket";
import { handleSmartPrint } from "../../printing/smartPrint";
import { useUserStore } from "../../shell/access/userStore";
import { useCurrency } from "../../format";
import { toast } from "../../shell/providers/toast";
import { useTranslation } from "../../i18n/translation";
import { Button, Field, Input, Select, Textarea } from "../../ui";
import { clamp, decimalNumber, wholeNumber } from "../numericField";
import { SettingRow, SwitchRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";
import { usePrintLayout } from "./usePrintLayout";
import { testStatementView, testZReportOrder } from "./testPrints";
import { usePrintersStore } from "../../printing/usePrintersStore";

const SYSTEM_DEFAULT = "__system_default__";
const SIDES = ["top", "right", "bottom", "left"] as const;

function Margins({
  config,
  set,
  labels,
}: {
  config: PrintConfig;
  set: (field: string, value: unknown) => void;
  labels: Record<(typeof SIDES)[number], string>;
}) {
  const margins = config.margins ?? { top: 10, right: 10, bottom: 10, left: 10 };
  return (
    <div className="grid grid-cols-4 gap-2">
      {SIDES.map((side) => (
        <Field key={side} label={labels[side]}>
          <Input
            type="number"
            value={String(margins[side] ?? 10)}
            onChange={(e) =>
              set("margins", { ...margins, [side]: wholeNumber(e.target.value) ?? 0 })
            }
          />
        </Field>
      ))}
    </div>
  );
}

export default function ReportsSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const printing = usePrintersStore();
  const [target, setTarget] = useState(s.printerName || SYSTEM_DEFAULT);
  const z = usePrintLayout("zreport");
  const st = usePrintLayout("statement");
  const { fmt } = useCurrency();
  const userName = useUserStore((u) => u.currentUser?.name ?? "");
  const [zFont, setZFont] = useState(String(s.zReportFontSize || 11));

  const testStatement = () => {
    const name = t("settings.statement_sample_customer", "Sample Customer");
    void printStatementTicket({ id: "sample", name }, testStatementView(), {
      t,
      fmt,
      toast,
      customerName: name,
      generatedBy: userName,
      printerName: target === SYSTEM_DEFAULT ? "" : target,
    });
  };
  const testZ = () => {
    const name = target === SYSTEM_DEFAULT ? "" : target;
    const record = printing.printers.find((p) => p.name === name) ?? null;
    void handleSmartPrint(
      testZReportOrder(),
      "report",
      undefined,
      undefined,
      undefined,
      name,
      record,
    );
  };
  const paper = (value: string, onChange: (v: string) => void, a4Label: string) => (
    <Select
      aria-label={t("settings.printer_type", "Target Paper Size")}
      value={value || "80mm"}
      onValueChange={onChange}
      options={[
        { value: "80mm", label: t("settings.paper_80mm", "Thermal 80mm") },
        { value: "58mm", label: t("settings.paper_58mm", "Thermal 58mm") },
        { value: "A4", label: a4Label },
      ]}
    />
  );

  return (
    <SectionFrame
      title={t("settings.tab_reports", "Reports")}
      description={t(
        "settings.reports_desc",
        "Customize the layout and appearance of Z-reports and daily summaries.",
      )}
    >
      <Panel title={t("settings.target_printer", "Target Printer")}>
        <div className="flex flex-wrap items-center gap-3 py-3">
          <Select
            aria-label={t("settings.target_printer", "Target Printer")}
            value={target}
            onValueChange={setTarget}
            options={[
              { value: SYSTEM_DEFAULT, label: t("settings.system_default", "System Default") },
              ...printing.printers
                .filter((p) => p.name)
                .map((p) => ({ value: p.name, label: `${p.name} (${p.type ?? ""})` })),
            ]}
          />
          <Button variant="outline" onClick={testZ}>
            {t("settings.test_print", "Test Print")}
          </Button>
        </div>
      </Panel>

      <Panel title={t("settings.zreport_layout", "Z-Report Receipt Settings")}>
        <SettingRow
          title={t("settings.font_family", "Font Family")}
          description={t("settings.font_family_desc", "Choose the primary font for the report.")}
          control={
            <Select
              aria-label={t("settings.font_family", "Font Family")}
              value={(z.config.fontFamily as string) || "Helvetica"}
              onValueChange={(v) => z.set("fontFamily", v)}
              options={[
                { value: "Helvetica", label: "Helvetica (Sans-Serif)" },
                { value: "Courier", label: "Courier (Monospace)" },
                { value: "Times-Roman", label: "Times New Roman (Serif)" },
              ]}
            />
          }
        />
        <SettingRow
          title={t("settings.z_report_font_size", "Z Report Font Size")}
          description={t(
            "settings.z_report_font_size_desc",
            "Adjust the base text size for report receipts. Larger values improve readability for long reports.",
          )}
          control={
            <div className="flex items-center gap-2">
              <Input
                type="number"
                className="w-24"
                min={8}
                max={24}
                step={0.5}
                aria-label={t("settings.z_report_font_size", "Z Report Font Size")}
                data-testid="zreport-font-size"
                value={zFont}
                onChange={(e) => {
                  setZFont(e.target.value);
                  void s.setZReportFontSize(decimalNumber(e.target.value) || 11);
                }}
              />
              <span className="text-sm text-muted-foreground">pt</span>
            </div>
          }
        />
        <SettingRow
          title={t("settings.layout_preset", "Layout Style")}
          description={t("settings.layout_preset_desc", "Pick a design style for the document.")}
          control={
            <Select
              aria-label={t("settings.layout_preset", "Layout Style")}
              value={z.config.layoutPreset || "modern"}
              onValueChange={(v) => z.set("layoutPreset", v)}
              options={[
                { value: "classic", label: "Classic (Traditional)" },
                { value: "compact", label: "Compact (Saves Paper)" },
                { value: "modern", label: "Modern (Clean)" },
                { value: "minimal", label: "Minimal (Bare Essentials)" },
              ]}
            />
          }
        />
        <SettingRow
          title={t("settings.printer_type", "Target Paper Size")}
          description={t(
            "settings.printer_type_desc",
            "Select the paper width you'll use for reports.",
          )}
          control={paper(
            z.config.printerType,
            (v) => z.set("printerType", v),
            "Standard A4 / Letter",
          )}
        />
        <SwitchRow
          textKey="settings.show_logo"
          title="Show Logo"
          description="Include your restaurant logo at the top of the report."
          checked={z.config.showLogo !== false}
          onCheckedChange={(on) => z.set("showLogo", on)}
        />
        <SwitchRow
          textKey="settings.show_financial_summary"
          title="Show Financial Summary"
          description="Include sales, tax, and discount totals."
          checked={z.config.showFinancialSummary !== false}
          onCheckedChange={(on) => z.set("showFinancialSummary", on)}
        />
        <SwitchRow
          textKey="settings.show_statistics"
          title="Show Operation Stats"
          description="Include guest counts, average ticket, etc."
          checked={z.config.showStatistics !== false}
          onCheckedChange={(on) => z.set("showStatistics", on)}
        />
        <SwitchRow
          textKey="settings.show_tax_split"
          title="Show Tax Split"
          description="Separate tax values."
          checked={z.config.showTaxSplit !== false}
          onCheckedChange={(on) => z.set("showTaxSplit", on)}
        />
        <div className="py-3">
          <div className="mb-2 text-sm font-medium">
            {t("settings.margins", "Page Margins (px)")}
          </div>
          <Margins
            config={z.config}
            set={z.set}
            labels={{ top: "top", right: "right", bottom: "bottom", left: "left" }}
          />
        </div>
      </Panel>

      <Panel
        title={t("settings.statement_layout", "Statement Ticket Settings")}
        description={t(
          "settings.statement_desc",
          "Native thermal ticket for customer account statements (Print Statement).",
        )}
      >
        <SettingRow
          title={t("settings.printer_type", "Target Paper Size")}
          description={t(
            "settings.statement_paper_desc",
            "58/80mm print natively; A4 falls back to the PDF statement.",
          )}
          control={paper(
            st.config.printerType,
            (v) => st.set("printerType", v),
            t("settings.paper_a4", "A4 / PDF fallback"),
          )}
        />
        <SettingRow
          title={t("settings.logo_alignment", "Logo Alignment")}
          control={
            <Select
              aria-label={t("settings.logo_alignment", "Logo Alignment")}
              value={st.config.logoAlignment || "center"}
              onValueChange={(v) => st.set("logoAlignment", v)}
              options={[
                { value: "left", label: t("settings.align_left", "Left") },
                { value: "center", label: t("settings.align_center", "Center") },
                { value: "right", label: t("settings.align_right", "Right") },
              ]}
            />
          }
        />
        <SwitchRow
          textKey="settings.show_logo"
          title="Show Logo"
          description="Include your restaurant logo at the top of the report."
          checked={st.config.showLogo !== false}
          onCheckedChange={(on) => st.set("showLogo", on)}
        />
        <SwitchRow
          textKey="settings.show_header"
          title="Show Header"
          description="Print the business name, address and phone."
          checked={st.config.hideHeader !== true}
          onCheckedChange={(on) => st.set("hideHeader", !on)}
        />
        <SwitchRow
          textKey="settings.show_footer"
          title="Show Footer"
          description="Print the footer message and timestamp."
          checked={st.config.showFooter !== false}
          onCheckedChange={(on) => st.set("showFooter", on)}
        />
        <SwitchRow
          textKey="settings.statement_show_balance"
          title="Show Running Balance"
          description="Include the running-balance column per row."
          checked={st.config.showRunningBalance !== false}
          onCheckedChange={(on) => st.set("showRunningBalance", on)}
        />
        <SwitchRow
          textKey="settings.statement_show_period"
          title="Show Period Line"
          description="Print the statement period when a date range is selected."
          checked={st.config.showPeriod !== false}
          onCheckedChange={(on) => st.set("showPeriod", on)}
        />
        <div
          className={
            st.config.showFooter === false ? "pointer-events-none py-3 opacity-50" : "py-3"
          }
        >
          <Field label={t("settings.footer_message", "Footer Message")}>
            <Textarea
              rows={2}
              disabled={st.config.showFooter === false}
              placeholder={t("settings.footer_message_ph", "Thank you for your business!")}
              value={st.config.footerMessage ?? ""}
              onChange={(e) => st.set("footerMessage", e.target.value)}
            />
          </Field>
        </div>
        <div className="grid grid-cols-2 gap-4 py-3">
          <Field
            label={t("settings.font_size", "Base Font Size")}
            hint={t(
              "settings.statement_font_desc",
              "≤10 prints the compact (small) font — more columns per line.",
            )}
          >
            <Input
              type="number"
              min={8}
              max={16}
              step={1}
              value={String(st.config.baseFontSize ?? 12)}
              onChange={(e) => st.set("baseFontSize", wholeNumber(e.target.value) || 12)}
            />
          </Field>
          <Field
            label={t("settings.row_spacing", "Row Spacing")}
            hint={t("settings.row_spacing_desc", "Blank lines inserted between ledger rows.")}
          >
            <Input
              type="number"
              min={0}
              max={3}
              value={String(st.config.rowSpacing ?? 0)}
              onChange={(e) => st.set("rowSpacing", clamp(wholeNumber(e.target.value) ?? 0, 0, 3))}
            />
          </Field>
        </div>
        <div className="py-3">
          <div className="mb-2 text-sm font-medium">
            {t("settings.margins", "Page Margins (px)")}
          </div>
          <Margins
            config={st.config}
            set={st.set}
            labels={{
              top: t("settings.margin_top", "Top"),
              right: t("settings.margin_right", "Right"),
              bottom: t("settings.margin_bottom", "Bottom"),
              left: t("settings.margin_left", "Left"),
            }}
          />
        </div>
        <Button variant="outline" onClick={testStatement} data-testid="statement-test-print">
          {t("settings.test_print", "Test Print")}
        </Button>
      </Panel>
    </SectionFrame>
  );
}
