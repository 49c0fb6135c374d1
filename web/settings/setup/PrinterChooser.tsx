import { Check, RefreshCw } from "lucide-react";
import type { Translate } from "../../i18n/translation";
import { Button, Input, Spinner } from "../../ui";

/** The receipt printer picker: the system printers as buttons, else a typed name. */
export function PrinterChooser({
  value,
  onChange,
  names,
  loading,
  inHost,
  refresh,
  t,
}: {
  value: string;
  onChange: (name: string) => void;
  names: readonly string[];
  loading: boolean;
  inHost: boolean;
  refresh: () => void;
  t: Translate;
}) {
  const choices = value && !names.includes(value) ? [value, ...names] : [...names];
  return (
    <div className="flex flex-col gap-2">
      {loading ? (
        <div className="flex items-center gap-2 text-sm text-muted-foreground">
          <Spinner size="sm" />
          {t("setup.loading_printers", "Detecting printers…")}
        </div>
      ) : names.length > 0 ? (
        <div className="flex flex-wrap gap-2">
          {choices.map((name) => (
            <Button
              key={name}
              variant={name === value ? "default" : "outline"}
              aria-pressed={name === value}
              onClick={() => onChange(name === value ? "" : name)}
            >
              {name === value ? <Check aria-hidden="true" /> : null}
              {names.includes(name) ? name : `${name} (${t("setup.offline", "offline")})`}
            </Button>
          ))}
        </div>
      ) : (
        <Input
          value={value}
          placeholder={t("setup.printer_manual_ph", "Enter printer name")}
          aria-label={t("setup.default_printer", "Default Receipt Printer")}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
      <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
        <Button variant="ghost" size="sm" onClick={refresh}>
          <RefreshCw aria-hidden="true" />
          {t("setup.refresh", "Refresh")}
        </Button>
        {!inHost
          ? t("setup.printers_web_hint", "Printer detection is available in the desktop app.")
          : names.length === 0
            ? t("setup.no_printers_hint", "You can add printers anytime in Settings → Printing.")
            : null}
      </div>
    </div>
  );
}
