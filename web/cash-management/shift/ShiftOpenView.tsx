import { useState } from "react";
import type { CashRegister } from "../../cash/useCashRegisterStore";
import { useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, Field, RadioGroup, Select } from "../../ui";
import { ShiftAmountField, useShiftAmount } from "./ShiftAmountField";
import { shiftDifference } from "./shiftEntry";
import { NeedsRight, Row } from "./ShiftStatusView";

type GapCause = "counted" | "safe";

/**
 * No open shift on the register: its float, then "Open Session". A float other than the
 * register's cash asks where the gap comes from: the safe (sent as the opening's reason, a
 * movement of the day) or the count (the shift's opening difference, what an unexplained gap is).
 */
export function ShiftOpenView({
  choices,
  registerId,
  registerCash,
  onRegister,
  busy,
  opens,
  onOpen,
  onReprint,
}: {
  choices: readonly CashRegister[];
  registerId: string;
  /** The register's cash as the server holds it; null when not known. */
  registerCash: number | null;
  onRegister: (id: string) => void;
  busy: boolean;
  /** Whether the member may open a shift (`cash.opening_balance.edit`). */
  opens: boolean;
  onOpen: (amount: number, reason: string) => Promise<boolean>;
  /** Prints the register's last closed shift's Z again. */
  onReprint: () => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const amount = useShiftAmount();
  const [cause, setCause] = useState<GapCause>("counted");

  const gapOf = (counted: number) =>
    registerCash === null ? 0 : shiftDifference(counted, registerCash);
  const safeWords = (gap: number) =>
    gap > 0
      ? t("cash_shift.gap_from_safe", "Cash brought from the safe")
      : t("cash_shift.gap_to_safe", "Cash taken to the safe");
  const gap = amount.live.ok ? gapOf(amount.live.value) : 0;

  const submit = async () => {
    const value = amount.read();
    if (value === null) return;
    const reason = gapOf(value) !== 0 && cause === "safe" ? safeWords(gapOf(value)) : "";
    if (await onOpen(value, reason)) {
      amount.clear();
      setCause("counted");
    }
  };

  if (choices.length === 0)
    return (
      <Callout tone="warning">
        {t("cash_shift.no_register", "No active cash register takes cash.")}
      </Callout>
    );
  return (
    <div className="flex flex-col gap-4" data-testid="shift-open">
      <p className="text-sm text-muted-foreground">
        {t(
          "enter_opening_balance_desc",
          "Enter the amount of cash currently in the drawer to start the shift.",
        )}
      </p>
      {choices.length > 1 ? (
        <Field label={t("cash_shift.register", "Cash Register")}>
          <Select
            name="shift-register"
            value={registerId}
            onValueChange={onRegister}
            options={choices.map((r) => ({ value: r.id, label: r.name }))}
          />
        </Field>
      ) : null}
      <ShiftAmountField
        label={t("opening_balance", "Opening Balance")}
        name="shift-opening-balance"
        {...amount.field}
        onSubmit={() => void submit()}
        disabled={busy || !opens}
      />
      {gap !== 0 && registerCash !== null ? (
        <section
          className="flex flex-col gap-2 rounded-lg border p-3"
          data-testid="shift-opening-gap"
        >
          <Row label={t("cash_shift.register_cash", "Register's cash")} value={fmt(registerCash)} />
          <Row
            label={t("cash_shift.opening_gap", "Difference from the register")}
            value={fmt(gap)}
            strong
          />
          <p className="text-sm font-medium">
            {t("cash_shift.gap_question", "Where does the difference come from?")}
          </p>
          <RadioGroup
            value={cause}
            onValueChange={(value) => setCause(value === "safe" ? "safe" : "counted")}
            options={[
              { value: "safe", label: safeWords(gap), disabled: busy || !opens },
              {
                value: "counted",
                label: t("cash_shift.gap_counted", "A count difference"),
                disabled: busy || !opens,
              },
            ]}
          />
        </section>
      ) : null}
      <Button
        onClick={() => void submit()}
        disabled={busy || !opens}
        data-testid="shift-open-submit"
      >
        {t("open_session", "Open Session")}
      </Button>
      {!opens && <NeedsRight right="cash.opening_balance.edit" />}
      <Button
        variant="outline"
        onClick={onReprint}
        disabled={busy || !registerId}
        data-testid="shift-reprint-z"
      >
        {t("cash_shift.reprint_last_z", "Print the Last Z Again")}
      </Button>
    </div>
  );
}
