import { useEffect, useMemo, useState } from "react";
import { createElement } from "react";
import { DocumentRenderer } from "../../printing/DocumentRenderer";
import { renderPdfBlob } from "../../printing/pdfDocuments";
import { Badge, Button, Checkbox, Select } from "../../ui";
import { useSettingsStore } from "../useSettingsStore";
import { LAYOUT_DOCUMENTS, useLayoutConfig, type LayoutDocument } from "./LayoutProvider";
import { sampleOrder } from "./sampleOrder";

const NO_WATERMARK = "none";

function Group({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <fieldset className="flex flex-col gap-3 rounded-lg border p-3">
      <legend className="px-1 text-xs font-semibold uppercase text-muted-foreground">
        {title}
      </legend>
      {children}
    </fieldset>
  );
}

function Choice({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: string;
  options: [string, string][];
  onChange: (v: string) => void;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      {label}
      <Select
        aria-label={label}
        value={value}
        options={options.map(([v, l]) => ({ value: v, label: l }))}
        onValueChange={onChange}
      />
    </label>
  );
}

/** The stored layout of one document drawn as a PDF, redrawn when the stored layout changes. */
function PdfPreview({ type }: { type: LayoutDocument }) {
  const { configs } = useLayoutConfig();
  const s = useSettingsStore();
  const data = useMemo(() => sampleOrder(), []);
  const [url, setUrl] = useState("");
  const config = configs[type];
  useEffect(() => {
    let live = true;
    let made = "";
    const settings = {
      name: s.restaurantInfo.name,
      address: s.restaurantInfo.address,
      phone: s.restaurantInfo.phone,
      logoUrl: s.restaurantInfo.logoUrl,
      currencySymbol: s.currencySymbol,
      invoiceSettings: s.invoiceSettings,
    };
    void renderPdfBlob(createElement(DocumentRenderer, { config, type, data, settings }))
      .then((blob) => {
        if (!live) return;
        made = URL.createObjectURL(blob);
        setUrl(made);
      })
      .catch((error) => console.error("[LayoutEngine] Preview failed:", error));
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [config, type, data, s.restaurantInfo, s.currencySymbol, s.invoiceSettings]);
  return url ? (
    <iframe
      title="preview"
      src={url}
      className="h-full min-h-[600px] w-full rounded border"
      data-testid="engine-preview"
    />
  ) : null;
}

/** The layout editor, left, and its live preview, right. Its texts are fixed English. */
export default function LayoutEnginePreview() {
  const { draftConfigs, updateDraftConfig } = useLayoutConfig();
  const [type, setType] = useState<LayoutDocument>("receipt");
  const draft = draftConfigs[type];
  const edit = (partial: Record<string, unknown>) => updateDraftConfig(type, partial);
  const check = (field: string, label: string, disabled = false) => (
    <Checkbox
      label={label}
      checked={Boolean(draft[field])}
      disabled={disabled}
      onCheckedChange={(on) => edit({ [field]: on === true })}
    />
  );
  return (
    <div className="grid gap-4 lg:grid-cols-[360px_1fr]" dir="ltr">
      <div className="flex flex-col gap-4">
        <div>
          <h2 className="text-lg font-semibold">Printing Engine</h2>
          <p className="text-xs text-muted-foreground">Enterprise Layout Configuration</p>
        </div>
        <Group title="Preview Document Context">
          <div className="flex gap-2">
            {LAYOUT_DOCUMENTS.map((d) => (
              <Button
                key={d}
                size="sm"
                variant={d === type ? "default" : "outline"}
                onClick={() => setType(d)}
              >
                {d.charAt(0).toUpperCase() + d.slice(1)}
              </Button>
            ))}
          </div>
        </Group>
        <Group title="Branding">
          {check("hideHeader", "Hide Ticket Header")}
          {check("showLogo", "Display Logo", Boolean(draft.hideHeader))}
          <Choice
            label="Logo Alignment"
            value={String(draft.logoAlignment)}
            options={[
              ["left", "Left"],
              ["center", "Center"],
              ["right", "Right"],
            ]}
            onChange={(v) => edit({ logoAlignment: v })}
          />
        </Group>
        <Group title="Layout Rules">
          <Choice
            label="Printer Target Width"
            value={String(draft.printerType)}
            options={[
              ["80mm", "Thermal 80mm"],
              ["58mm", "Thermal 58mm"],
              ["A4", "Standard A4"],
            ]}
            onChange={(v) => edit({ printerType: v })}
          />
          <Choice
            label="Style Preset"
            value={String(draft.layoutPreset)}
            options={[
              ["classic", "Classic (Monospace)"],
              ["modern", "Modern (Sans Serif)"],
            ]}
            onChange={(v) => edit({ layoutPreset: v })}
          />
          <label className="flex flex-col gap-1 text-sm">
            {`Global Font Scale (${draft.baseFontSize}pt)`}
            <input
              type="range"
              min={6}
              max={16}
              step={1}
              value={Number(draft.baseFontSize)}
              onChange={(e) => edit({ baseFontSize: Math.round(Number(e.target.value)) })}
            />
          </label>
        </Group>
        <Group title="Financial Blocks">
          {check("showTaxSplit", "Show Tax Breakdown")}
          <Choice
            label="Currency Alignment"
            value={String(draft.currencyPosition)}
            options={[
              ["before", "Before ($100)"],
              ["after", "After (100$)"],
            ]}
            onChange={(v) => edit({ currencyPosition: v })}
          />
        </Group>
        <Group title="Visibility Controls">
          {check("showCashierName", "Cashier Stamp")}
          {check("showCustomerInfo", "Customer Data block")}
          <Choice
            label="Watermark Override"
            value={
              typeof draft.watermark === "string" && draft.watermark
                ? draft.watermark
                : NO_WATERMARK
            }
            options={[
              [NO_WATERMARK, "None (Standard Output)"],
              ["PAID", "PAID Stamp"],
              ["VOID", "VOID Output"],
              ["REFUND", "REFUND Target"],
            ]}
            onChange={(v) => edit({ watermark: v === NO_WATERMARK ? null : v })}
          />
        </Group>
        <Group title="Legal & Footers">
          <p className="text-xs text-muted-foreground">
            Footer content is managed from the main POS Settings tab.
          </p>
        </Group>
      </div>
      <div className="flex flex-col gap-2">
        <Badge variant="success" className="self-start">
          Engine Preview Active
        </Badge>
        <PdfPreview type={type} />
      </div>
    </div>
  );
}
