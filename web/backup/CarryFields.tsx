import { useTranslation } from "../i18n/translation";
import { Checkbox } from "../ui";
import { CARRY_BALANCES, CARRY_MASTER_DATA, type CarryChoices, type CarryKey } from "./exerciseApi";

type CarryRow = readonly [CarryKey, string, string];

/** What the new exercise carries forward: the master data, then the opening balances. */
export function CarryFields({
  carry,
  disabled,
  onChange,
}: {
  carry: CarryChoices;
  disabled: boolean;
  onChange: (carry: CarryChoices) => void;
}) {
  const { t } = useTranslation();
  const group = (legend: string, rows: readonly CarryRow[]) => (
    <fieldset className="grid grid-cols-[repeat(auto-fit,minmax(12rem,1fr))] gap-x-4 gap-y-2 rounded-lg border p-3 pt-1">
      <legend className="px-1 text-sm font-medium">{legend}</legend>
      {rows.map(([key, labelKey, label]) => (
        <Checkbox
          key={key}
          // A box shows as ticked unless its value is exactly off.
          checked={carry[key] !== false}
          disabled={disabled}
          onCheckedChange={(on) => onChange({ ...carry, [key]: on === true })}
          label={t(`settings.exercise.${labelKey}`, label)}
          data-testid={`carry-${key}`}
        />
      ))}
    </fieldset>
  );
  return (
    <>
      {group(
        t("settings.exercise.carry_title", "Carry forward to the new exercise"),
        CARRY_MASTER_DATA,
      )}
      {group(t("settings.exercise.carry_balances_title", "Opening balances"), CARRY_BALANCES)}
    </>
  );
}
