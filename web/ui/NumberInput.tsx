import { useEffect, useState } from "react";
import { useTranslation } from "../shell/i18n";
import { Input, type InputProps } from "./Input";
import {
  decimalSeparatorOf,
  formatNumberDraft,
  isNumberDraft,
  parseNumberText,
  settleNumber,
} from "./numberEntry";

export type NumberInputProps = Omit<InputProps, "value" | "onChange" | "type" | "min" | "max"> & {
  value: number | null;
  onValueChange: (value: number | null) => void;
  /** Digits after the separator (default 2; 0 for whole numbers). */
  decimals?: number;
  min?: number;
  max?: number;
  allowNegative?: boolean;
};

/**
 * A number field that takes a comma or a point as the decimal separator and shows the one the
 * formatters use for the current language. Keystrokes that would not make a number are refused;
 * the value is rounded and bounded when the field loses focus.
 */
export function NumberInput({
  value,
  onValueChange,
  decimals = 2,
  min,
  max,
  allowNegative = false,
  onBlur,
  ...props
}: NumberInputProps) {
  const { language } = useTranslation();
  const separator = decimalSeparatorOf(language);
  const [draft, setDraft] = useState(() => formatNumberDraft(value, separator));

  // A value set from outside replaces the draft unless the draft already means it.
  useEffect(() => {
    setDraft((current) =>
      parseNumberText(current) === value ? current : formatNumberDraft(value, separator),
    );
  }, [value, separator]);

  return (
    <Input
      inputMode={decimals > 0 ? "decimal" : "numeric"}
      autoComplete="off"
      {...props}
      value={draft}
      onChange={(event) => {
        const text = event.target.value;
        if (!isNumberDraft(text, { decimals, allowNegative })) return;
        setDraft(text);
        const parsed = parseNumberText(text);
        if (parsed !== value) onValueChange(parsed);
      }}
      onBlur={(event) => {
        const settled = settleNumber(parseNumberText(draft), { decimals, min, max });
        setDraft(formatNumberDraft(settled, separator));
        if (settled !== value) onValueChange(settled);
        onBlur?.(event);
      }}
    />
  );
}
