import { useTranslation } from "../../i18n/translation";
import { Button, Callout, Switch } from "../../ui";
import { SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";

const UNITS = ["kg", "g", "lb", "oz"];

export default function WeightSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  return (
    <SectionFrame
      title={t("settings.weight_system", "Weight System")}
      description={t("settings.weight_system_config_desc", "Items sold by weight.")}
    >
      <Panel title={t("settings.weight_system_config", "Weight System Configuration")}>
        <SettingRow
          title={t("settings.enable_weight_system", "Enable Weight System")}
          description={t(
            "settings.enable_weight_system_desc",
            "Sell items by weight with the weight entry dialog.",
          )}
          control={
            <Switch
              aria-label={t("settings.enable_weight_system", "Enable Weight System")}
              checked={s.enableWeightSystem}
              onCheckedChange={(on) => void s.setEnableWeightSystem(on)}
            />
          }
        />
        <SettingRow
          title={t("settings.default_weight_unit", "Default Weight Unit")}
          description={t(
            "settings.default_weight_unit_desc",
            "Unit of weight items that name none.",
          )}
          dimmed={!s.enableWeightSystem}
          control={
            <div className="flex gap-1">
              {UNITS.map((unit) => (
                <Button
                  key={unit}
                  size="sm"
                  variant={s.defaultWeightUnit === unit ? "default" : "outline"}
                  aria-pressed={s.defaultWeightUnit === unit}
                  disabled={!s.enableWeightSystem}
                  onClick={() => void s.setDefaultWeightUnit(unit)}
                >
                  {unit.toUpperCase()}
                </Button>
              ))}
            </div>
          }
        />
      </Panel>
      <Callout>
        <p className="font-medium">{t("settings.how_to_use_weight", "How to use weight items")}</p>
        <ol className="mt-2 list-decimal ps-5 text-sm">
          <li>
            {t("settings.how_to_use_weight_step_1", "Turn on the weight system on this terminal.")}
          </li>
          <li>
            {t(
              "settings.how_to_use_weight_step_2",
              "Mark a product as sold by weight in its editor.",
            )}
          </li>
          <li>
            {t(
              "settings.how_to_use_weight_step_3",
              "At the till, enter the weight when adding it.",
            )}
          </li>
        </ol>
      </Callout>
    </SectionFrame>
  );
}
