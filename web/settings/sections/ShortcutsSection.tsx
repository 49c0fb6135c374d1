import { useEffect, useState } from "react";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, Switch } from "../../ui";
import { SettingRow } from "../settingRows";
import { useSettingsStore } from "../useSettingsStore";
import { Panel, SectionFrame } from "./SectionFrame";
import { bindingFromPress, bindingLabel, SHORTCUT_ACTIONS } from "./shortcutRecording";

export default function ShortcutsSection() {
  const { t } = useTranslation();
  const s = useSettingsStore();
  const [recording, setRecording] = useState<string | null>(null);
  const setShortcut = s.setShortcut;

  useEffect(() => {
    if (!recording) return;
    // Capture phase on the window: the press is taken before the hotkeys provider sees it.
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const binding = bindingFromPress(event);
      if (!binding) return;
      setRecording(null);
      void setShortcut(recording, binding);
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [recording, setShortcut]);

  const words = {
    ctrl: t("settings.ctrl", "Ctrl"),
    alt: t("settings.alt", "Alt"),
    shift: t("settings.shift", "Shift"),
    space: t("settings.space", "Space"),
  };

  return (
    <SectionFrame
      title={t("settings.shortcuts_title", "Keyboard Shortcuts")}
      description={t("settings.shortcuts_desc", "Global keys that open the main screens.")}
    >
      <Panel title={t("settings.tab_shortcuts", "Shortcuts")}>
        <SettingRow
          title={t("settings.enable_shortcuts", "Enable Keyboard Shortcuts")}
          description={t(
            "settings.enable_shortcuts_desc",
            "Shortcuts work everywhere outside text fields.",
          )}
          control={
            <Switch
              aria-label={t("settings.enable_shortcuts", "Enable Keyboard Shortcuts")}
              checked={s.shortcutsEnabled}
              onCheckedChange={(on) => void s.toggleShortcuts(on)}
            />
          }
        />
        {SHORTCUT_ACTIONS.map(([action, label]) => (
          <SettingRow
            key={action}
            title={t(`settings.shortcuts_${action}`, label)}
            control={
              <Button
                variant={recording === action ? "default" : "outline"}
                className="min-w-40 font-mono"
                data-testid={`shortcut-${action}`}
                onClick={() => setRecording(action)}
              >
                {recording === action
                  ? t("settings.press_keys", "Press Keys...")
                  : bindingLabel(s.shortcuts[action], words)}
              </Button>
            }
          />
        ))}
      </Panel>
      <Callout>
        <p className="font-medium">
          {t("settings.shortcuts_help_title", "How to record a shortcut?")}
        </p>
        <p className="text-sm">
          {t(
            "settings.shortcuts_help_before",
            "Click on a shortcut box and then press the desired key combination on your keyboard (e.g. ",
          )}
          <strong dir="ltr">Ctrl + P</strong>
          {t(
            "settings.shortcuts_help_after",
            "). The change is saved instantly. Avoid using system-reserved shortcuts like Alt+F4.",
          )}
        </p>
      </Callout>
    </SectionFrame>
  );
}
