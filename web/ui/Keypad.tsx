import { Delete } from "lucide-react";
import { useEffect, useRef } from "react";
import { useTranslation } from "../i18n/translation";
import { Button } from "./Button";
import { cn } from "./cn";
import { decimalSeparatorOf } from "./numberEntry";
import { keypadKeyOf, pressKey, type KeypadKey } from "./keypadEntry";

export type KeypadProps = {
  /** The entry; amounts always use a point, whatever separator the pad shows. */
  value: string;
  onChange?: (value: string) => void;
  /** Each key instead, for an entry with rules of its own (onChange is then not called). */
  onKey?: (key: KeypadKey) => void;
  mode?: "pin" | "amount";
  /** PIN mode: most digits (8). */
  maxLength?: number;
  /** Amount mode: digits after the separator (2). */
  decimals?: number;
  /** Enter on the keyboard. */
  onSubmit?: () => void;
  /** Also take key presses made anywhere in the window, except in text fields. */
  captureKeyboard?: boolean;
  disabled?: boolean;
  className?: string;
};

const DIGITS: KeypadKey[] = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

function typedInField(target: EventTarget | null) {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName))
  );
}

/**
 * The numeric pad of PIN and amount entry. The digits keep the telephone order in both writing
 * directions, as numbers read left to right in Arabic too.
 */
export function Keypad({
  value,
  onChange,
  onKey: onKeyProp,
  mode = "amount",
  maxLength,
  decimals,
  onSubmit,
  captureKeyboard = false,
  disabled = false,
  className,
}: KeypadProps) {
  const { t, language } = useTranslation();
  const rules = mode === "pin" ? { kind: mode, maxLength } : { kind: mode, decimals };
  const press = (key: KeypadKey) =>
    onKeyProp ? onKeyProp(key) : onChange?.(pressKey(value, key, rules));

  // The window listener sees the latest entry without being added again on every key.
  const latest = useRef({ press, onSubmit, disabled });
  latest.current = { press, onSubmit, disabled };
  const onKey = (event: KeyboardEvent | React.KeyboardEvent) => {
    if (latest.current.disabled || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === "Enter" && latest.current.onSubmit) {
      event.preventDefault();
      latest.current.onSubmit();
      return;
    }
    const key = keypadKeyOf(event.key);
    if (!key) return;
    event.preventDefault();
    latest.current.press(key);
  };
  useEffect(() => {
    if (!captureKeyboard) return;
    const listener = (event: KeyboardEvent) => {
      if (!typedInField(event.target)) onKey(event);
    };
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, [captureKeyboard]);

  const key = (k: KeypadKey, label: React.ReactNode, aria?: string, extra?: string) => (
    <Button
      key={k}
      variant="outline"
      size="lg"
      disabled={disabled || (k === "decimal" && decimals === 0)}
      aria-label={aria}
      className={cn("h-14 text-xl font-semibold tabular-nums", extra)}
      onClick={() => press(k)}
    >
      {label}
    </Button>
  );
  const clear = t("common.clear", "Clear");
  return (
    <div
      dir="ltr"
      role="group"
      className={cn("grid grid-cols-3 gap-2", className)}
      onKeyDown={captureKeyboard ? undefined : (event) => onKey(event)}
    >
      {DIGITS.map((d) => key(d, d))}
      {mode === "pin" ? key("clear", "C", clear) : key("decimal", decimalSeparatorOf(language))}
      {key("0", "0")}
      {key(
        "backspace",
        <Delete className="size-6" aria-hidden="true" />,
        t("common.backspace", "Backspace"),
      )}
      {mode === "amount" ? key("clear", clear, undefined, "col-span-3 text-base") : null}
    </div>
  );
}
