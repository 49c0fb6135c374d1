import { Check, Delete, type LucideIcon } from "lucide-react";
import { useTranslation } from "../../i18n/translation";
import { Button } from "../../ui";

const KEYS = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "backspace", "0", "confirm"] as const;

/**
 * The digit pad of the till's PIN and pager dialogs: nine digits, backspace, 0 and a confirm
 * key in the last corner. Digits keep the telephone order in Arabic too.
 */
export function TillNumberPad({
  onKey,
  onConfirm,
  confirmDisabled,
  confirming = false,
  backspaceDisabled = false,
  confirmIcon: ConfirmIcon = Check,
  testIdPrefix,
}: {
  /** A digit or "backspace". */
  onKey(key: string): void;
  onConfirm(): void;
  confirmDisabled: boolean;
  confirming?: boolean;
  backspaceDisabled?: boolean;
  confirmIcon?: LucideIcon;
  testIdPrefix: string;
}) {
  const { t } = useTranslation();
  return (
    <div className="grid w-full grid-cols-3 gap-2" dir="ltr">
      {KEYS.map((key) =>
        key === "confirm" ? (
          <Button
            key={key}
            data-testid={`${testIdPrefix}-confirm`}
            disabled={confirmDisabled}
            loading={confirming}
            aria-label={t("common.confirm", "Confirm")}
            onClick={onConfirm}
          >
            <ConfirmIcon className="size-4" aria-hidden="true" />
          </Button>
        ) : key === "backspace" ? (
          <Button
            key={key}
            variant="outline"
            disabled={backspaceDisabled}
            aria-label={t("common.backspace", "Backspace")}
            onClick={() => onKey(key)}
          >
            <Delete className="size-4" aria-hidden="true" />
          </Button>
        ) : (
          <Button
            key={key}
            variant="outline"
            data-testid={`${testIdPrefix}-key-${key}`}
            onClick={() => onKey(key)}
          >
            {key}
          </Button>
        ),
      )}
    </div>
  );
}
