import { LayoutGrid, List } from "lucide-react";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { Button, Tooltip } from "../../ui";

/** Grid or list: a setting of this device. */
export function ViewModeToggle() {
  const { t } = useTranslation();
  const mode = useSettingsStore((s) => s.posViewMode);
  const setMode = useSettingsStore((s) => s.setPosViewMode);
  const choices = [
    { value: "grid", label: t("grid_view", "Grid View"), Icon: LayoutGrid },
    { value: "list", label: t("list_view", "List View"), Icon: List },
  ];
  return (
    <div className="flex rounded-lg border border-border p-0.5">
      {choices.map(({ value, label, Icon }) => (
        <Tooltip key={value} content={label} side="bottom">
          <Button
            size="icon"
            variant={(mode || "grid") === value ? "secondary" : "ghost"}
            aria-label={label}
            aria-pressed={(mode || "grid") === value}
            onClick={() => void setMode(value)}
          >
            <Icon className="size-4" aria-hidden="true" />
          </Button>
        </Tooltip>
      ))}
    </div>
  );
}
