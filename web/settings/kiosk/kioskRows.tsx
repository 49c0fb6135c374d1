import { useTranslation } from "../../i18n/translation";
import { Checkbox, Input } from "../../ui";
import { SelectRow, SettingRow, SwitchRow } from "../settingRows";
import type { KioskSettings } from "../settingsDefaults";
import { kioskNumber, toggleCode } from "./kioskEdits";

type Member = keyof KioskSettings & string;

/** A number field's row, written as it is typed: an empty or unreadable entry writes `fallback`. */
export function KioskNumberRow({
  title,
  description,
  value,
  fallback,
  range: [min, max, step],
  unit,
  testId,
  onChange,
}: {
  title: string;
  description: string;
  value: string;
  fallback: number;
  range: [number, number, number];
  unit?: string;
  testId?: string;
  onChange: (value: number) => void;
}) {
  return (
    <SettingRow
      title={title}
      description={description}
      control={
        <div className="flex items-center gap-2">
          <Input
            type="number"
            size="sm"
            className="w-24"
            min={min}
            max={max}
            step={step}
            aria-label={title}
            data-testid={testId}
            value={value}
            onChange={(e) => onChange(kioskNumber(e.target.value, fallback))}
          />
          {unit ? <span className="text-sm text-muted-foreground">{unit}</span> : null}
        </div>
      }
    />
  );
}

/** The kiosk tab's kinds of row, each bound to one member of the configuration. */
export function useKioskRows(kiosk: KioskSettings, set: (patch: Partial<KioskSettings>) => void) {
  const { t } = useTranslation();
  const toggle = (member: Member, key: string, title: string) => (
    <SwitchRow
      key={member}
      textKey={`settings.${key}`}
      title={title}
      description=""
      checked={Boolean(kiosk[member])}
      onCheckedChange={(on) => set({ [member]: on })}
      testId={`kiosk-${member}`}
    />
  );
  const choice = (
    member: Member,
    key: string,
    title: string,
    options: readonly (readonly [string, string, string])[],
  ) => (
    <SelectRow
      key={member}
      textKey={`settings.${key}`}
      title={title}
      value={String(kiosk[member] ?? "")}
      options={options.map(([value, k, label]) => ({ value, label: t(`settings.${k}`, label) }))}
      onValueChange={(v) => set({ [member]: v })}
    />
  );
  const number = (
    member: Member,
    key: string,
    title: string,
    fallback: number,
    range: [number, number, number],
    unit?: string,
  ) => (
    <KioskNumberRow
      key={member}
      title={t(`settings.${key}`, title)}
      description={t(`settings.${key}_desc`, "")}
      value={String(kiosk[member] ?? fallback)}
      fallback={fallback}
      range={range}
      unit={unit}
      testId={`kiosk-${member}`}
      onChange={(n) => set({ [member]: n })}
    />
  );
  const codes = (
    member: Member,
    key: string,
    title: string,
    all: readonly string[],
    label: (c: string) => string,
  ) => {
    const list = kiosk[member] as string[] | undefined;
    return (
      <SettingRow
        key={member}
        title={t(`settings.${key}`, title)}
        description={t(`settings.${key}_desc`, "")}
        control={
          <div className="flex flex-wrap gap-3">
            {all.map((code) => (
              <Checkbox
                key={code}
                label={label(code)}
                checked={list?.includes(code) ?? false}
                onCheckedChange={(on) => set({ [member]: toggleCode(list, code, on === true) })}
              />
            ))}
          </div>
        }
      />
    );
  };
  const fixedSwitch = (member: Member, key: string, title: string, description: string) => (
    <SwitchRow
      key={member}
      textKey={`settings.${key}`}
      title={title}
      description={description}
      checked={Boolean(kiosk[member])}
      onCheckedChange={(on) => set({ [member]: on })}
    />
  );
  return { toggle, choice, number, codes, fixedSwitch };
}
