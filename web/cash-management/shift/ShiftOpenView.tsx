import type { CashRegister } from "../../cash/useCashRegisterStore";
import { useTranslation } from "../../shell/i18n";
import { Button, Callout, Field, Select } from "../../ui";
import { ShiftAmountField, useShiftAmount } from "./ShiftAmountField";
import { NeedsRight } from "./ShiftStatusView";

/** No open shift on the register: its float, then "Open Session". */
export function ShiftOpenView({
  choices,
  registerId,
  onRegister,
  busy,
  opens,
  onOpen,
  onReprint,
}: {
  choices: readonly CashRegister[];
  registerId: string;
  onRegister: (id: string) => void;
  busy: boolean;
  /** Whether the member may open a shift (`cash.opening_balance.edit`). */
  opens: boolean;
  onOpen: (amount: number) => Promise<boolean>;
  /** Prints the register's last closed shift's Z again. */
  onReprint: () => void;
}) {
  const { t } = useTranslation();
  const amount = useShiftAmount();

  const submit = async () => {
    const value = amount.read();
    if (value !== null && (await onOpen(value))) amount.clear();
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
