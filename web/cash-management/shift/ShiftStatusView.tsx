import { useState } from "react";
import type { CashSession, ShiftFigures } from "../../cash/cashSessionsApi";
import { Num, useCurrency, useFormatters } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { Button, Field, Input, RadioGroup } from "../../ui";
import { ShiftAmountField, useShiftAmount } from "./ShiftAmountField";
import type { ShiftRight } from "./shiftRights";

/** One figure of the dialog: its name, and the amount kept left to right. */
export function Row({ label, value, strong }: { label: string; value: string; strong?: boolean }) {
  return (
    <div className="flex items-center justify-between gap-3 py-1 text-sm">
      <span className="text-muted-foreground">{label}</span>
      <Num className={strong ? "text-base font-bold" : "font-medium"}>{value}</Num>
    </div>
  );
}

/** A step the member may not take, named by the right it needs. */
export function NeedsRight({ right }: { right: ShiftRight }) {
  const { t } = useTranslation();
  return (
    <p className="text-sm text-muted-foreground" data-testid="shift-needs-right">
      {t("cash_shift.needs_right", "Needs the right {{right}}.", { right })}
    </p>
  );
}

/** The open shift's cash as the server counts it, its manual movements and the way to close. */
export function ShiftStatusView({
  session,
  figures,
  busy,
  may,
  onMove,
  onClose,
}: {
  session: CashSession;
  figures: ShiftFigures;
  busy: boolean;
  may: (right: ShiftRight) => boolean;
  onMove: (direction: "in" | "out", amount: number, reason: string) => Promise<boolean>;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { formatDate, formatTime } = useFormatters();
  const [direction, setDirection] = useState<"in" | "out">("in");
  const amount = useShiftAmount(true);
  const [reason, setReason] = useState("");

  const submit = async () => {
    const value = amount.read();
    if (value !== null && (await onMove(direction, value, reason.trim()))) {
      amount.clear();
      setReason("");
    }
  };

  const since = session.openedAt.replace(" ", "T");
  const moves = may("cash.transaction.create");
  const closes = may("cash.shift.close");
  return (
    <div className="flex flex-col gap-4" data-testid="shift-status">
      <section className="rounded-lg border p-3" data-testid="shift-summary">
        <h3 className="mb-1 text-sm font-semibold">{t("session_summary", "Session Summary")}</h3>
        <Row label={t("cash_shift.register", "Cash Register")} value={session.registerName} />
        <Row label={t("cash_shift.opened_by", "Opened by")} value={session.openedBy} />
        <Row
          label={t("cash_shift.since", "Since")}
          value={`${formatDate(since)} ${formatTime(since)}`}
        />
        <Row label={t("opening_balance", "Opening Balance")} value={fmt(figures.openingBalance)} />
        <Row label={t("total_sales_cash", "Cash Sales")} value={fmt(figures.cashSales)} />
        <Row label={t("cash_in", "Cash In")} value={fmt(figures.cashIn)} />
        <Row label={t("cash_out", "Cash Out")} value={fmt(figures.cashOut)} />
        {figures.cashRefunds > 0 ? (
          <Row
            label={t("cash_shift.cash_refunds", "Cash Refunds")}
            value={fmt(figures.cashRefunds)}
          />
        ) : null}
        <div className="mt-1 border-t pt-1" data-testid="shift-expected">
          <Row
            label={t("expected_cash", "Expected Cash")}
            value={fmt(figures.expectedCash)}
            strong
          />
        </div>
      </section>

      <section className="flex flex-col gap-3 rounded-lg border p-3">
        <h3 className="text-sm font-semibold">{t("manage", "Manage")}</h3>
        <RadioGroup
          value={direction}
          onValueChange={(value) => setDirection(value === "out" ? "out" : "in")}
          options={[
            { value: "in", label: t("cash_in", "Cash In") },
            { value: "out", label: t("cash_out", "Cash Out") },
          ]}
          orientation="horizontal"
        />
        <ShiftAmountField
          label={
            direction === "in"
              ? t("manual_deposit", "Manual Deposit")
              : t("manual_withdrawal", "Manual Withdrawal")
          }
          name="shift-movement-amount"
          {...amount.field}
          onSubmit={() => void submit()}
          keypad={false}
          disabled={busy || !moves}
        />
        <Field label={t("reason_optional", "Reason (optional)")}>
          <Input
            name="shift-movement-reason"
            placeholder={t("reason_placeholder", "Why is cash moving?")}
            value={reason}
            disabled={busy || !moves}
            onChange={(e) => setReason(e.target.value)}
          />
        </Field>
        <Button
          variant="outline"
          onClick={() => void submit()}
          disabled={busy || !moves}
          data-testid="shift-movement-submit"
        >
          {direction === "in" ? t("cash_in", "Cash In") : t("cash_out", "Cash Out")}
        </Button>
        {!moves && <NeedsRight right="cash.transaction.create" />}
      </section>

      <Button
        variant="destructive"
        onClick={onClose}
        disabled={busy || !closes}
        data-testid="shift-close-open"
      >
        {t("close_shift", "Close Shift")}
      </Button>
      {!closes && <NeedsRight right="cash.shift.close" />}
    </div>
  );
}
