import { useId, type ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { cn, Input, Select, Switch, type SelectItem } from "../ui";

/** Title and description on one side, the control on the other; `dimmed` fades it and takes no pointer. */
export function SettingRow({
  title,
  description,
  control,
  dimmed = false,
  className,
}: {
  title: ReactNode;
  description?: ReactNode;
  control: ReactNode;
  dimmed?: boolean;
  className?: string;
}) {
  return (
    <div
      className={cn(
        "flex items-center justify-between gap-4 py-3",
        dimmed && "pointer-events-none opacity-50",
        className,
      )}
      aria-disabled={dimmed || undefined}
    >
      <div className="min-w-0">
        <div className="text-sm font-medium">{title}</div>
        {description ? <div className="text-xs text-muted-foreground">{description}</div> : null}
      </div>
      <div className="shrink-0">{control}</div>
    </div>
  );
}

/** A row whose control is a number field and its unit; Enter or leaving the field commits. */
export function NumericRow({
  id,
  title,
  description,
  value,
  min,
  max,
  step,
  unit,
  dimmed,
  onChange,
  onCommit,
}: {
  id?: string;
  title: ReactNode;
  description?: ReactNode;
  value: string;
  min?: number;
  max?: number;
  step?: number;
  unit?: ReactNode;
  dimmed?: boolean;
  onChange: (text: string) => void;
  onCommit: () => void;
}) {
  const generated = useId();
  return (
    <SettingRow
      title={title}
      description={description}
      dimmed={dimmed}
      control={
        <div className="flex items-center gap-2">
          <Input
            id={id ?? generated}
            type="number"
            size="sm"
            className="w-28"
            value={value}
            min={min}
            max={max}
            step={step}
            aria-label={typeof title === "string" ? title : undefined}
            onChange={(e) => onChange(e.target.value)}
            onBlur={onCommit}
            onKeyDown={(e) => {
              if (e.key === "Enter") onCommit();
            }}
          />
          {unit ? <span className="text-sm text-muted-foreground">{unit}</span> : null}
        </div>
      }
    />
  );
}

/** A row whose control is a switch; its title is `textKey`'s text, its description `textKey_desc`'s. */
export function SwitchRow({
  textKey,
  title,
  description,
  descriptionText,
  checked,
  onCheckedChange,
  dimmed,
  testId,
}: {
  textKey: string;
  title: string;
  description: string;
  /** Shown in place of the description (a warning while the row is dimmed). */
  descriptionText?: string;
  checked: boolean;
  onCheckedChange: (on: boolean) => unknown;
  dimmed?: boolean;
  testId?: string;
}) {
  const { t } = useTranslation();
  const label = t(textKey, title);
  return (
    <SettingRow
      title={label}
      description={descriptionText ?? t(`${textKey}_desc`, description)}
      dimmed={dimmed}
      control={
        <Switch
          aria-label={label}
          checked={checked}
          onCheckedChange={(on) => void onCheckedChange(on)}
          data-testid={testId}
        />
      }
    />
  );
}

/** A row whose control is a selector; its title is `textKey`'s text, its description `textKey_desc`'s. */
export function SelectRow({
  textKey,
  title,
  description = "",
  value,
  options,
  onValueChange,
  className = "w-56",
}: {
  textKey: string;
  title: string;
  description?: string;
  value: string;
  options: readonly SelectItem[];
  onValueChange: (value: string) => unknown;
  className?: string;
}) {
  const { t } = useTranslation();
  const label = t(textKey, title);
  return (
    <SettingRow
      title={label}
      description={t(`${textKey}_desc`, description)}
      control={
        <Select
          className={className}
          aria-label={label}
          value={value}
          options={options}
          onValueChange={(v) => void onValueChange(v)}
        />
      }
    />
  );
}
