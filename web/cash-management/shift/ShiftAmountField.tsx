import { useState } from "react";
import { Field, Input, Keypad } from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { readShiftAmount, type AmountReading } from "./shiftEntry";

/** The words of a refused amount, in the user's language. */
function useAmountError() {
  const { t } = useTranslation();
  return (reading: AmountReading | null): string | undefined => {
    if (!reading || reading.ok) return undefined;
    const words = {
      required: t("cash_shift.error_required", "Enter an amount."),
      invalid: t("cash_shift.error_invalid", "Enter a number, such as 12.50."),
      negative: t("cash_shift.error_negative", "The amount cannot be negative."),
      zero: t("cash_shift.error_zero", "Enter an amount above 0."),
    };
    return words[reading.error];
  };
}

/**
 * An amount the cashier types, with the words of its refusal once it was submitted. `read`
 * answers the amount when it may be sent (above 0 where `positive`), else null and shows why;
 * typing again hides the refusal.
 */
export function useShiftAmount(positive = false) {
  const amountError = useAmountError();
  const [entry, setEntry] = useState("");
  const [reading, setReading] = useState<AmountReading | null>(null);
  return {
    entry,
    /** The amount as it is typed, for figures that follow the typing. */
    live: readShiftAmount(entry, positive),
    clear: () => setEntry(""),
    read(): number | null {
      const read = readShiftAmount(entry, positive);
      setReading(read);
      return read.ok ? read.value : null;
    },
    field: {
      value: entry,
      error: amountError(reading),
      onChange: (value: string) => {
        setEntry(value);
        setReading(null);
      },
    },
  };
}

/** An amount typed on the keyboard or the pad; the pad keeps it a valid entry. */
export function ShiftAmountField({
  label,
  name,
  value,
  onChange,
  error,
  onSubmit,
  keypad = true,
  disabled,
}: {
  label: string;
  name: string;
  value: string;
  onChange: (value: string) => void;
  error?: string;
  onSubmit?: () => void;
  keypad?: boolean;
  disabled?: boolean;
}) {
  return (
    <div className="flex flex-col gap-3">
      <Field label={label} error={error}>
        <Input
          name={name}
          inputMode="decimal"
          autoComplete="off"
          dir="ltr"
          className="text-end text-lg font-semibold tabular-nums"
          placeholder="0.00"
          value={value}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && onSubmit) {
              e.preventDefault();
              onSubmit();
            }
          }}
        />
      </Field>
      {keypad ? (
        <Keypad value={value} onChange={onChange} onSubmit={onSubmit} disabled={disabled} />
      ) : null}
    </div>
  );
}
