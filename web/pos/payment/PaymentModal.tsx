import { Lock } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { customersApi } from "../../customers/customersApi";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { loadCustomerDisplayManager } from "../../settings/deviceManagers";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { usePermission } from "../../shell/access/usePermission";
import { messageOf } from "../../shell/errorMessage";
import { lri, useCurrency } from "../../format";
import { useIsMobile } from "../../shell/header/useIsMobile";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Button, Dialog, DialogContent, DialogTitle, Input, Keypad, Select } from "../../ui";
import { AmountProblem } from "./AmountProblem";
import { PAYMENT_METHODS_META } from "../orders/orderConstants";
import {
  amountText,
  availableCredit,
  confirmLabelKey,
  dueDateOf,
  eligibleRegisters,
  hasCredit,
  amountProblem,
  enteredAmount,
  immediateTender,
  keptRegister,
  openingState,
  overLimit,
  paymentFigures,
  pressAmountKey,
  quickCashAmounts,
  subMoney,
  tipOfPercent,
  TIP_PRESETS,
  type AmountEntry,
  type OpenedPayment,
  type PaymentCustomer,
  type PaymentMode,
  type PaymentRegister,
  type Tender,
  type TipPreset,
} from "./paymentMath";
import { PaymentSummary, RegisterSelect } from "./PaymentSummary";
import { NarrowLayout } from "./PaymentNarrowLayout";
import { PaymentTerm } from "./PaymentTerm";
import { usePosStore } from "../state/usePosStore";

export interface PaymentModalProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** Amount due before the tip. */
  total: number;
  /** The VAT inside that total, shown on its own line between subtotal and total. */
  tax?: number;
  customer: PaymentCustomer | null;
  registers: readonly PaymentRegister[];
  onConfirm(
    tenders: Tender[],
    tip: number,
    isTerm: boolean,
    dueDate: Date | undefined,
    registerId: string,
    /** The cash handed back, as the dialog showed it; the success screen repeats it. */
    change: number,
  ): Promise<void>;
  excludeOrderId?: string | null;
  initialPayments?: Tender[];
  initialTip?: number;
  initialIsTerm?: boolean;
  initialDueDate?: string;
  /** The right that confirms the payment; the retail till asks for its own. */
  requiredPermission?: string;
  /** The caller's route takes cash as handed over and gives the change itself. */
  cashHandedOver?: boolean;
}

/** The one payment dialog: split tenders, tip and, with a customer, a sale on account. */
export function PaymentModal(props: PaymentModalProps) {
  const { open, total, customer, registers } = props;
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { check } = usePermission();
  const narrow = useIsMobile();
  const showTips = useSettingsStore((s) => s.showTips);
  const storedCustomer = useCustomerStore((s) =>
    customer ? s.customers.find((c) => c.id === customer.id) : undefined,
  );
  const liveOrderId = usePosStore((s) => s.liveOrderId);
  const mayConfirm = check(props.requiredPermission ?? "pos_complete_sale");

  const [state, setState] = useState<OpenedPayment>(() => openingState({ total }));
  const [registerId, setRegisterId] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [serverBalance, setServerBalance] = useState<number | null>(null);
  // Set before the first await: a second tap in the same tick finds it set.
  const submittingRef = useRef(false);
  const amountRef = useRef<HTMLInputElement>(null);
  const tipRef = useRef<HTMLInputElement>(null);
  const patch = (next: Partial<OpenedPayment>) => setState((s) => ({ ...s, ...next }));
  const setAmount = (amount: AmountEntry) => patch({ amount });

  const focusAmount = () => {
    amountRef.current?.focus();
    amountRef.current?.select();
  };

  const registersKey = registers.map((r) => `${r.id}:${String(r.accept)}`).join("|");
  useEffect(() => {
    if (!open) return;
    setState(openingState(props));
    submittingRef.current = false;
    setSubmitting(false);
    setRegisterId((chosen) => chosen || registers[0]?.id || "");
    const timer = setTimeout(focusAmount, 100);
    return () => clearTimeout(timer);
    // Only an opening, the total or the registers reset the dialog.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, total, registersKey]);

  const excluded = props.excludeOrderId ?? liveOrderId ?? undefined;
  useEffect(() => {
    if (!open || !customer) {
      setServerBalance(null);
      return;
    }
    let current = true;
    customersApi
      .calculateBalance(customer.id, excluded)
      .then((balance) => current && setServerBalance(balance))
      .catch((error) => console.warn("[PaymentModal] calculateBalance failed:", error));
    return () => {
      current = false;
    };
  }, [open, customer?.id, excluded]);

  const customerBalance =
    serverBalance ?? storedCustomer?.currentBalance ?? customer?.currentBalance ?? 0;
  const figures = paymentFigures({
    total,
    tip: state.tip,
    tenders: state.tenders,
    amountText: state.amount.text,
    mode: state.mode,
    termAmountText: state.termAmountText,
    customerBalance,
  });
  const methodInForce = state.mode === "term" ? state.termMethod : state.method;
  const eligible = useMemo(
    () => eligibleRegisters(registers, methodInForce),
    [registersKey, methodInForce],
  );
  useEffect(() => setRegisterId((chosen) => keptRegister(chosen, eligible)), [eligible]);

  // The amount follows what is left to pay.
  useEffect(() => {
    if (!open || submitting || figures.remaining <= 0) return;
    setAmount({ text: amountText(figures.remaining), fresh: true });
    if (document.activeElement !== tipRef.current) amountRef.current?.focus();
  }, [open, state.method, figures.remaining, submitting]);

  useEffect(() => {
    if (!open) return;
    void loadCustomerDisplayManager()
      .then((display) =>
        display?.showPayment(
          figures.due,
          figures.paid,
          Math.max(0, subMoney(figures.due, figures.paid)),
        ),
      )
      .catch((error) => console.warn("Failed to update customer display in PaymentModal:", error));
  }, [open, figures.due, figures.paid]);

  const denied = () => toastError(t("access_denied"), t("no_permission_access_payment"));

  async function confirm(tenders: Tender[], isTerm: boolean, log: string, change = 0) {
    const before = state.tenders;
    const beforeAmount = state.amount;
    submittingRef.current = true;
    setSubmitting(true);
    patch({ tenders, amount: { text: "", fresh: false } });
    try {
      await props.onConfirm(
        tenders,
        state.tip,
        isTerm,
        isTerm ? dueDateOf(state.dueDate) : undefined,
        registerId,
        change,
      );
    } catch (error) {
      console.error(log, error);
      toastError(t("transaction_failed"), messageOf(error));
    } finally {
      patch({ tenders: before, amount: beforeAmount });
      submittingRef.current = false;
      setSubmitting(false);
    }
  }

  function confirmImmediate() {
    if (submittingRef.current) return;
    if (!mayConfirm) return void denied();
    if (figures.entered <= 0 || !registerId) return;
    const { tender, finalizes } = immediateTender(
      figures,
      state.method,
      registerId,
      !!customer,
      props.cashHandedOver,
    );
    if (!finalizes) {
      patch({ tenders: [...state.tenders, tender], amount: { text: "", fresh: false } });
      return;
    }
    // With a customer the excess stays on the account: no change is handed back.
    const change = customer ? 0 : figures.change;
    void confirm([...state.tenders, tender], false, "[PaymentModal] onConfirm failed:", change);
  }

  function confirmTerm() {
    if (submittingRef.current) return;
    if (!mayConfirm) return void denied();
    if (!registerId || amountProblem(state.termAmountText)) return;
    // The tenders already taken stay paid; only the rest goes on the account.
    const paidNow =
      figures.termAmount > 0
        ? [{ method: state.termMethod, amount: figures.termAmount, registerId }]
        : [];
    void confirm([...state.tenders, ...paidNow], true, "[PaymentModal] term onConfirm failed:");
  }

  const pressKey = (key: Parameters<typeof pressAmountKey>[1]) => {
    if (submittingRef.current) return;
    setAmount(pressAmountKey(state.amount, key));
    amountRef.current?.focus();
  };
  const chooseTip = (preset: TipPreset) => {
    if (preset === "custom") return patch({ tipPreset: "custom", customTipShown: true });
    const tip = tipOfPercent(total, preset);
    patch({ tip, tipText: amountText(tip), tipPreset: preset, customTipShown: false });
  };

  const credit = customer ? availableCredit(customer, customerBalance) : null;
  const termBlocked = customer ? overLimit(customer, figures.newBalance) : true;
  const immediateDisabled =
    submitting ||
    !registerId ||
    figures.entered <= 0 ||
    !mayConfirm ||
    !!amountProblem(state.tipText);
  const termDisabled =
    submitting ||
    !registerId ||
    !mayConfirm ||
    termBlocked ||
    !!amountProblem(state.termAmountText);
  const labelKey = confirmLabelKey(figures);
  const inTerm = state.mode === "term" && !!customer;

  const confirmButton = (narrowLabel: boolean) =>
    inTerm ? (
      <Button size="lg" disabled={termDisabled} onClick={confirmTerm}>
        {!mayConfirm ? <Lock aria-hidden="true" /> : null}
        {submitting ? t("confirming") : t("confirm_term_payment")}
      </Button>
    ) : (
      <Button size="lg" disabled={immediateDisabled} onClick={confirmImmediate}>
        {!mayConfirm ? <Lock aria-hidden="true" /> : null}
        <span className="flex flex-col items-center">
          <span>
            {submitting
              ? t("finalizing")
              : labelKey === "finalize"
                ? t("finalize")
                : narrowLabel
                  ? t("add")
                  : t("add_payment")}
          </span>
          {figures.entered > 0 && figures.entered < figures.remaining ? (
            <span className="text-xs font-normal">
              {t("remaining")}: {fmt(subMoney(figures.remaining, figures.entered))}
            </span>
          ) : null}
        </span>
      </Button>
    );

  const modeSwitch = customer ? (
    <div className="flex gap-2">
      {(["immediate", "term"] as PaymentMode[]).map((mode) =>
        mode === "term" && !hasCredit(customer) ? (
          <span key={mode} className="self-center text-sm text-muted-foreground">
            {t("no_credit_enabled")}
          </span>
        ) : (
          <Button
            key={mode}
            variant={state.mode === mode ? "default" : "outline"}
            disabled={submitting || (mode === "term" && credit !== null && credit < figures.due)}
            onClick={() => patch({ mode })}
          >
            <span className="flex flex-col">
              <span>{t(mode === "term" ? "term_payment" : "immediate_payment")}</span>
              {mode === "term" && credit !== null ? (
                <span className="text-xs font-normal">
                  {t("term_credit", "Credit: {{amount}}", { amount: lri(fmt(credit, 0)) })}
                </span>
              ) : null}
            </span>
          </Button>
        ),
      )}
    </div>
  ) : null;

  const termView = customer ? (
    <PaymentTerm
      customer={customer}
      figures={figures}
      overLimit={termBlocked}
      termAmountText={state.termAmountText}
      onTermAmountChange={(termAmountText) => patch({ termAmountText })}
      dueDate={state.dueDate}
      onDueDateChange={(dueDate) => patch({ dueDate })}
      submitting={submitting}
    />
  ) : null;

  const amountField = (
    <label className="flex flex-col gap-1">
      <span className="text-sm font-medium">{t("amount")}</span>
      <Input
        ref={amountRef}
        size="lg"
        inputMode="decimal"
        className="text-end text-2xl tabular-nums"
        value={state.amount.text}
        disabled={submitting}
        aria-invalid={amountProblem(state.amount.text) ? true : undefined}
        onChange={(e) => setAmount({ text: e.target.value, fresh: false })}
      />
      <AmountProblem text={state.amount.text} />
    </label>
  );

  const tips = showTips ? (
    <div className="flex flex-col gap-2">
      <div className="grid grid-cols-4 gap-2">
        {TIP_PRESETS.map((preset) => (
          <Button
            key={preset}
            variant={state.tipPreset === preset ? "default" : "outline"}
            disabled={submitting}
            onClick={() => chooseTip(preset)}
          >
            {preset === 0 ? t("no_tip") : `${preset}%`}
          </Button>
        ))}
        <Button
          variant={state.tipPreset === "custom" ? "default" : "outline"}
          disabled={submitting}
          onClick={() => chooseTip("custom")}
        >
          {t("custom")}
        </Button>
      </div>
      {state.customTipShown ? (
        <Input
          ref={tipRef}
          aria-label={t("tip")}
          inputMode="decimal"
          value={state.tipText}
          disabled={submitting}
          aria-invalid={amountProblem(state.tipText) ? true : undefined}
          onChange={(e) => patch({ tipText: e.target.value, tip: enteredAmount(e.target.value) })}
        />
      ) : null}
      {state.customTipShown ? <AmountProblem text={state.tipText} /> : null}
    </div>
  ) : null;

  const methodButtons = (
    <div className="grid grid-cols-3 gap-2">
      {PAYMENT_METHODS_META.map(({ id, labelKey: key, icon: Icon }) => (
        <Button
          key={id}
          size="lg"
          variant={state.method === id ? "default" : "outline"}
          disabled={submitting}
          onClick={() => patch({ method: id })}
        >
          <Icon aria-hidden="true" />
          {t(key)}
        </Button>
      ))}
    </div>
  );

  const quickAmounts =
    state.method === "cash" && figures.remaining > 0 ? (
      <div className="flex flex-wrap gap-2">
        <Button
          variant="secondary"
          disabled={submitting}
          onClick={() => setAmount({ text: amountText(figures.remaining), fresh: true })}
        >
          {t("exact")}
        </Button>
        {quickCashAmounts(figures.remaining).map((value) => (
          <Button
            key={value}
            variant="secondary"
            disabled={submitting}
            onClick={() => setAmount({ text: amountText(value), fresh: true })}
          >
            {fmt(value)}
          </Button>
        ))}
      </div>
    ) : null;

  const summary = (
    <PaymentSummary
      total={total}
      tax={props.tax ?? 0}
      tip={state.tip}
      showTips={showTips}
      figures={figures}
      tenders={state.tenders}
      onRemoveTender={(index) => patch({ tenders: state.tenders.filter((_, i) => i !== index) })}
      registers={eligible}
      registerId={registerId}
      onRegisterChange={setRegisterId}
      registerLocked={!check("checkout_select_destination")}
      submitting={submitting}
      customerBalance={customer ? customerBalance : null}
    />
  );

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next && submittingRef.current) return;
        props.onOpenChange(next);
      }}
    >
      <DialogContent
        size="xl"
        aria-describedby={undefined}
        onKeyDownCapture={(e) => {
          if (submittingRef.current && (e.key === "Enter" || e.key === " ")) {
            e.preventDefault();
            e.stopPropagation();
          }
        }}
      >
        <DialogTitle>{t("summary")}</DialogTitle>
        {narrow ? (
          <NarrowLayout
            t={t}
            top={
              <div className="grid grid-cols-2 gap-2">
                <RegisterSelect
                  registers={eligible}
                  registerId={registerId}
                  onRegisterChange={setRegisterId}
                  registerLocked={!check("checkout_select_destination")}
                  submitting={submitting}
                />
                <Select
                  aria-label={t("method")}
                  placeholder={t("method")}
                  value={state.method}
                  disabled={submitting}
                  onValueChange={(method) => patch({ method })}
                  options={PAYMENT_METHODS_META.map((m) => ({ value: m.id, label: t(m.labelKey) }))}
                />
              </div>
            }
            due={fmt(figures.due)}
            summary={summary}
            body={
              <>
                {modeSwitch}
                {inTerm ? termView : amountField}
                {tips}
              </>
            }
            remaining={`${t("remaining")}: ${fmt(figures.remaining)}`}
            confirm={confirmButton(true)}
            onCancel={() => !submittingRef.current && props.onOpenChange(false)}
            submitting={submitting}
          />
        ) : (
          <div className="grid gap-6 md:grid-cols-[18rem_1fr]">
            {summary}
            <div className="flex flex-col gap-4">
              {modeSwitch}
              {inTerm ? (
                termView
              ) : (
                <>
                  {methodButtons}
                  {tips}
                  {quickAmounts}
                  {amountField}
                  <Keypad value={state.amount.text} onKey={pressKey} disabled={submitting} />
                </>
              )}
              <div className="flex justify-end gap-2">
                <Button
                  variant="outline"
                  disabled={submitting}
                  onClick={() => props.onOpenChange(false)}
                >
                  {t("cancel")}
                </Button>
                {confirmButton(false)}
              </div>
            </div>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
