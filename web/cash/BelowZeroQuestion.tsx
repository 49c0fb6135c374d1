import { useCallback, useRef, useState, type ReactNode } from "react";
import { lri, useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { ConfirmDialog } from "../ui";
import type { RegisterNegative } from "./registerNegative";

/**
 * The question asked before a cash-out, transfer or cash expense takes a register below zero, with the
 * refund's title and figures: `ask` resolves true when the member goes on.
 */
export function useBelowZeroQuestion(): {
  ask(figures: RegisterNegative): Promise<boolean>;
  question: ReactNode;
} {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const [figures, setFigures] = useState<RegisterNegative | null>(null);
  const answer = useRef<(yes: boolean) => void>(() => {});
  const ask = useCallback(
    (next: RegisterNegative) =>
      new Promise<boolean>((resolve) => {
        answer.current = resolve;
        setFigures(next);
      }),
    [],
  );
  const settle = (yes: boolean) => {
    setFigures(null);
    answer.current(yes);
    answer.current = () => {};
  };
  const question = (
    <ConfirmDialog
      open={figures !== null}
      onOpenChange={(open) => !open && settle(false)}
      title={t("orders.modal.refund_negative_title", "Cash register will go negative")}
      description={t(
        "cash.below_zero_warning",
        "This will make the cash register balance negative. Current balance: {{current}}, amount: {{amount}}, resulting balance: {{result}}. Do you want to continue?",
        {
          // Isolated, so an amount keeps its order inside right-to-left text.
          current: lri(fmt(figures?.current ?? 0)),
          amount: lri(fmt(figures?.amount ?? 0)),
          result: lri(fmt(figures?.result ?? 0)),
        },
      )}
      confirmLabel={t("common.continue", "Continue")}
      destructive
      onConfirm={() => settle(true)}
      data-testid="register-negative"
    />
  );
  return { ask, question };
}
