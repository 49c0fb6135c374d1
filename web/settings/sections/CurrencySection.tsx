import { useEffect, useState } from "react";
import { formatAmount } from "../../format/currency";
import { useTranslation } from "../../i18n/translation";
import { Button, Field, Input, Switch } from "../../ui";
import { SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";

const SAVED_SHOWN_MS = 2000;

export default function CurrencySection() {
  const { t } = useTranslation();
  const stored = {
    symbol: useSettingsStore((s) => s.currencySymbol),
    position: useSettingsStore((s) => s.currencyPosition),
    space: useSettingsStore((s) => s.currencySpace),
  };
  const setCurrencyFormat = useSettingsStore((s) => s.setCurrencyFormat);
  const [symbol, setSymbol] = useState(stored.symbol || "$");
  const [position, setPosition] = useState(stored.position || "before");
  const [space, setSpace] = useState(stored.space);
  const [error, setError] = useState("");
  const [saved, setSaved] = useState(false);

  useEffect(() => {
    setSymbol(stored.symbol || "$");
    setPosition(stored.position || "before");
    setSpace(stored.space);
  }, [stored.symbol, stored.position, stored.space]);

  const save = async () => {
    const trimmed = symbol.trim();
    if (!trimmed) {
      setError(t("settings.symbol_empty_error", "Symbol cannot be empty."));
      return;
    }
    setError("");
    if (!(await setCurrencyFormat({ symbol: trimmed, position, space }))) {
      // Refused: the fields show what is stored again; the store's toast says why.
      const kept = useSettingsStore.getState();
      setSymbol(kept.currencySymbol || "$");
      setPosition(kept.currencyPosition || "before");
      setSpace(kept.currencySpace);
      return;
    }
    setSaved(true);
    setTimeout(() => setSaved(false), SAVED_SHOWN_MS);
  };

  return (
    <SectionFrame
      title={t("settings.currency_format", "Currency Format")}
      description={t(
        "settings.currency_format_desc",
        "How amounts are written on screens and tickets.",
      )}
    >
      <Panel title={t("settings.tab_currency", "Currency")}>
        <div className="py-3">
          <Field label={t("settings.currency_symbol_label", "Currency Symbol")} error={error}>
            <Input
              value={symbol}
              onChange={(e) => setSymbol(e.target.value)}
              className="max-w-40"
              data-testid="currency-symbol"
            />
          </Field>
        </div>
        <SettingRow
          title={t("settings.currency_position", "Symbol Position")}
          description={t("settings.currency_position_desc", "Before or after the amount.")}
          control={
            <div className="flex gap-1">
              {(["before", "after"] as const).map((p) => (
                <Button
                  key={p}
                  size="sm"
                  variant={position === p ? "default" : "outline"}
                  aria-pressed={position === p}
                  onClick={() => setPosition(p)}
                >
                  {p === "before"
                    ? t("settings.currency_pos_before", "Prefix")
                    : t("settings.currency_pos_after", "Suffix")}
                </Button>
              ))}
            </div>
          }
        />
        <SettingRow
          title={t("settings.currency_spacing", "Currency Spacing")}
          description={t("settings.currency_spacing_desc", "A space between symbol and amount.")}
          control={
            <Switch
              checked={space}
              onCheckedChange={setSpace}
              aria-label={t("settings.currency_spacing", "Currency Spacing")}
            />
          }
        />
        <div className="flex items-center justify-between gap-4 py-3">
          <span className="text-2xl font-semibold tabular-nums" data-testid="currency-preview">
            {/* A blank symbol shows as "?" so the gap it leaves is seen. */}
            {formatAmount(12.5, 2, { symbol: symbol.trim() || "?", position, space })}
          </span>
          <Button onClick={() => void save()} data-testid="currency-save">
            {saved ? t("settings.saved_msg", "✓ Saved") : t("settings.save", "Save")}
          </Button>
        </div>
      </Panel>
    </SectionFrame>
  );
}
