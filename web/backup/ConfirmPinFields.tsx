import { Field, Input } from "../ui";
import { pinInput } from "./confirmFields";

/** The typed confirmation word and the security PIN that every destructive action asks for. */
export function ConfirmPinFields({
  confirmLabel,
  pinLabel,
  word,
  confirm,
  pin,
  disabled,
  onConfirm,
  onPin,
  testId,
}: {
  confirmLabel: string;
  pinLabel: string;
  word: string;
  confirm: string;
  pin: string;
  disabled?: boolean;
  onConfirm: (text: string) => void;
  /** Receives only what the PIN field keeps (digits, at most eight). */
  onPin: (pin: string) => void;
  /** The fields are `${testId}-confirm` and `${testId}-pin`. */
  testId: string;
}) {
  return (
    <>
      <Field label={confirmLabel} className="max-w-md">
        <Input
          className="uppercase"
          placeholder={word}
          value={confirm}
          disabled={disabled}
          onChange={(e) => onConfirm(e.target.value)}
          data-testid={`${testId}-confirm`}
        />
      </Field>
      <Field label={pinLabel} className="max-w-md">
        <Input
          type="password"
          inputMode="numeric"
          autoComplete="off"
          placeholder="••••"
          value={pin}
          disabled={disabled}
          onChange={(e) => onPin(pinInput(e.target.value))}
          data-testid={`${testId}-pin`}
        />
      </Field>
    </>
  );
}
