import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { DatePicker, Input, cn } from "../../ui";
import { AmountProblem } from "./AmountProblem";
import {
  amountProblem,
  calendarDay,
  localDay,
  type PaymentCustomer,
  type PaymentFigures,
} from "./paymentMath";

export interface PaymentTermProps {
  customer: PaymentCustomer;
  figures: PaymentFigures;
  /** The new balance passes the customer's limit. */
  overLimit: boolean;
  termAmountText: string;
  onTermAmountChange(text: string): void;
  /** "YYYY-MM-DD". */
  dueDate: string;
  onDueDateChange(day: string): void;
  submitting: boolean;
}

/** The sale on account: what the customer will owe, a part paid now and the due date. */
export function PaymentTerm(props: PaymentTermProps) {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { customer, figures } = props;
  return (
    <div className="flex flex-col gap-3">
      <p>
        {t("pay_later_msg", undefined, { name: customer.name })
          .split("**")
          .map((part, i) => (i % 2 ? <strong key={i}>{part}</strong> : part))}
      </p>
      <p>
        {t("new_balance_will_be")} <strong>{fmt(figures.newBalance)}</strong>
      </p>
      {!customer.isUnlimitedCredit ? (
        <p className={cn(props.overLimit && "font-semibold text-destructive")}>
          {t("limit")}: {fmt(customer.creditLimit ?? 0)}
        </p>
      ) : null}
      <label className="flex flex-col gap-1">
        <span className="text-sm font-medium">{t("partial_payment")}</span>
        <Input
          inputMode="decimal"
          value={props.termAmountText}
          disabled={props.submitting}
          aria-invalid={amountProblem(props.termAmountText) ? true : undefined}
          onChange={(e) => props.onTermAmountChange(e.target.value)}
        />
        <AmountProblem text={props.termAmountText} />
      </label>
      <p>
        {t("balance_to_credit")}{" "}
        <strong>
          <Num>{fmt(Math.max(0, figures.unpaidRest))}</Num>
        </strong>
      </p>
      <div className="flex flex-col gap-1">
        <span className="text-sm font-medium">{t("due_date")}</span>
        <DatePicker
          value={calendarDay(props.dueDate)}
          onChange={(day) => day && props.onDueDateChange(localDay(day))}
        />
      </div>
    </div>
  );
}
