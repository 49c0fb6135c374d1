import { AlertTriangle } from "lucide-react";
import type { ShiftFigures } from "../../cash/cashSessionsApi";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { Button, Callout, cn } from "../../ui";
import { differenceTone, shiftDifference } from "./shiftEntry";
import { ShiftAmountField, useShiftAmount } from "./ShiftAmountField";

/** The count of the drawer, its difference from the expected cash as it is typed, the close. */
export function ShiftCloseView({
  figures,
  busy,
  onBack,
  onClose,
}: {
  figures: ShiftFigures;
  busy: boolean;
  onBack: () => void;
  onClose: (counted: number) => Promise<boolean>;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const counted = useShiftAmount();
  const { live } = counted;
  const difference = live.ok ? shiftDifference(live.value, figures.expectedCash) : null;

  const submit = async () => {
    const value = counted.read();
    if (value !== null) await onClose(value);
  };

  return (
    <div className="flex flex-col gap-4" data-testid="shift-close">
      <p className="text-sm text-muted-foreground">
        {t(
          "count_cash_desc",
          "Count the actual cash in the drawer. Any difference from the expected amount ({{amount}}) will be recorded.",
          { amount: fmt(figures.expectedCash) },
        )}
      </p>
      <div
        className="flex items-center justify-between rounded-lg border p-3 text-sm"
        data-testid="shift-close-expected"
      >
        <span className="text-muted-foreground">{t("expected_cash", "Expected Cash")}</span>
        <Num className="text-base font-bold">{fmt(figures.expectedCash)}</Num>
      </div>
      <ShiftAmountField
        label={t("actual_cash_count", "Actual Cash Count")}
        name="shift-counted-cash"
        {...counted.field}
        onSubmit={() => void submit()}
        disabled={busy}
      />
      <div
        className={cn(
          "flex items-center justify-between rounded-lg border p-3 text-sm font-semibold",
          difference === null
            ? "text-muted-foreground"
            : differenceTone(difference) === "destructive"
              ? "border-destructive/30 bg-destructive-soft text-destructive"
              : "border-success/30 bg-success-soft text-success",
        )}
        data-testid="shift-difference"
      >
        <span>{t("difference", "Difference")}</span>
        <Num>{difference === null ? "—" : `${difference > 0 ? "+" : ""}${fmt(difference)}`}</Num>
      </div>
      {figures.pendingOrders > 0 ? (
        <Callout tone="warning" data-testid="shift-pending-warning">
          <span className="flex items-center gap-2">
            <AlertTriangle className="size-4" aria-hidden="true" />
            {t(
              "cash_shift.pending_warning",
              "{{count}} order(s) of this shift are still pending.",
              {
                count: figures.pendingOrders,
              },
            )}
          </span>
        </Callout>
      ) : null}
      <div className="flex gap-2">
        <Button variant="outline" onClick={onBack} disabled={busy}>
          {t("common.back", "Back")}
        </Button>
        <Button
          className="flex-1"
          variant="destructive"
          onClick={() => void submit()}
          disabled={busy}
          data-testid="shift-close-submit"
        >
          {t("close_session_print", "Close Session & Print")}
        </Button>
      </div>
    </div>
  );
}
