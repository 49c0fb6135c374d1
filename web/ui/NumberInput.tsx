import { useEffect, useState } from "react";
import { useTranslation } from "../i18n/translation";
import { FormMessage } from "./Field";
import { Input, type InputProps } from "./Input";
import {
  decimalSeparatorOf,
  formatNumberDraft,
  isNumberDraft,
  parseNumberText,
  readNumberEntry,
  settleNumber,
  type NumberRules,
} from "./numberEntry";
import { useNumberEntryMessage } from "./numberEntryMessage";

export type NumberInputProps = Omit<InputProps, "value" | "onChange" | "type" | "min" | "max"> & {
  /** NaN stands, like null, for no number: the field keeps a refused text it holds. */
  value: number | null;
  /**
   * The value as typed, null while empty or refused; `refused` says the field holds a text it
   * refuses, so a form can keep from saving it. Called again when only the refusal changes.
   */
  onValueChange: (value: number | null, refused: boolean) => void;
  /** Digits after the separator (default 2; 0 for whole numbers). */
  decimals?: number;
  min?: number;
  max?: number;
  allowNegative?: boolean;
};

/** What is wrong with a typed text, or null while it is a number or still being typed. */
export function numberDraftProblem(text: string, rules: NumberRules) {
  if (isNumberDraft(text, rules)) return null;
  const reading = readNumberEntry(text, rules);
  return reading.ok ? null : reading;
}

/**
 * A number field that takes a comma or a point as the decimal separator and shows the one the
 * formatters use for the current language. A text that is not a number stays as typed, marked
 * and explained, and the field's value is null meanwhile: a letter typed by mistake is never
 * dropped so that "1o0" would quietly become 10. The value is bounded when the field loses focus.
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
  const explain = useNumberEntryMessage();
  const separator = decimalSeparatorOf(language);
  const [draft, setDraft] = useState(() => formatNumberDraft(value, separator));
  const rules = { decimals, allowNegative };
  const problem = numberDraftProblem(draft, rules);
  const known = value !== null && Number.isNaN(value) ? null : value;

  // A value set from outside replaces the draft unless the draft already means it, or holds a
  // refused text the value cannot stand for.
  useEffect(() => {
    setDraft((current) =>
      parseNumberText(current) === known ||
      (known === null && numberDraftProblem(current, { decimals, allowNegative }))
        ? current
        : formatNumberDraft(known, separator),
    );
  }, [known, separator, decimals, allowNegative]);

  return (
    <>
      <Input
        inputMode={decimals > 0 ? "decimal" : "numeric"}
        autoComplete="off"
        {...props}
        aria-invalid={problem ? true : props["aria-invalid"]}
        value={draft}
        onChange={(event) => {
          const text = event.target.value;
          setDraft(text);
          const refused = numberDraftProblem(text, rules) !== null;
          const parsed = refused ? null : parseNumberText(text);
          if (parsed !== known || refused !== (problem !== null)) onValueChange(parsed, refused);
        }}
        onBlur={(event) => {
          if (!problem) {
            const settled = settleNumber(parseNumberText(draft), { decimals, min, max });
            setDraft(formatNumberDraft(settled, separator));
            if (settled !== known) onValueChange(settled, false);
          }
          onBlur?.(event);
        }}
      />
      {problem ? <FormMessage className="text-xs">{explain(problem, decimals)}</FormMessage> : null}
    </>
  );
}
