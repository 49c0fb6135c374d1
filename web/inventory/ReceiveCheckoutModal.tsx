import { useEffect, useRef, useState } from "react";
import { PAYMENT_METHODS_META } from "../pos/orders/orderConstants";
import { useCurrency } from "../format";
import { useTranslation } from "../i18n/translation";
import { Button, Field, FormDialog, Input } from "../ui";
import { RegisterSelect } from "./RegisterSelect";
import { toCents } from "./supplierPayments";

const METHOD_FALLBACK: Record<string, string> = { cash: "Cash", card: "Card", app: "App" };

export interface ReceiveCheckoutProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  total: number;
  supplierBalance: number;
  registers: readonly { id: string; name: string; accept: string[] }[];
  canPay: boolean;
  reviewLines: { name: string; qty: number; unitCost: number; warn: boolean }[];
  supplierName: string;
  reference: string;
  defaultMethod?: string;
  defaultRegisterId?: string;
  saving: boolean;
  onConfirm: (answer: { paidAmount: number; method: string; registerId: string }) => void;
}

/** How much of the delivery is paid now, by which method and from which register. */
export default function ReceiveCheckoutModal(props: ReceiveCheckoutProps) {
  const { t } = useTranslation();
  const { fmt, symbol, position } = useCurrency();
  const { open, total, canPay, saving, registers } = props;
  const [method, setMethod] = useState("cash");
  const [registerId, setRegisterId] = useState("");
  const [text, setText] = useState("0");
  const [review, setReview] = useState(false);
  const amountRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!open) return;
    setMethod(props.defaultMethod || "cash");
    setRegisterId(props.defaultRegisterId || "");
    setText(canPay ? total.toFixed(2) : "0");
    setReview(false);
    const id = setTimeout(() => amountRef.current?.select(), 80);
    return () => clearTimeout(id);
  }, [open, total, canPay, props.defaultMethod, props.defaultRegisterId]);

  const paid = canPay ? Math.min(Math.max(toCents(Number(text) || 0), 0), total) : 0;
  const remaining = toCents(total - paid);
  const newBalance = toCents(props.supplierBalance + remaining);
  const ready = !saving && (paid === 0 || !!registerId);
  const confirm = () => ready && props.onConfirm({ paidAmount: paid, method, registerId });
  const flagged = props.reviewLines.some((l) => l.warn);
  const title = [props.supplierName, props.reference].filter(Boolean).join(" · ");

  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !saving && props.onOpenChange(next)}
      data-testid="receive-checkout"
      onKeyDown={(e) => {
        if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) confirm();
      }}
      title={
        <>
          {t("inventory.recv.checkout_title", "Payment")}
          {title ? ` — ${title}` : ""}
        </>
      }
      footer={
        <>
          <Button variant="outline" disabled={saving} onClick={() => props.onOpenChange(false)}>
            {t("inventory.common.cancel", "Cancel")}
          </Button>
          <Button
            data-testid="checkout-confirm"
            loading={saving}
            disabled={!ready}
            onClick={confirm}
          >
            {t("inventory.recv.confirm_receive", "Confirm & Receive")}
          </Button>
        </>
      }
    >
      <Button variant="ghost" className="self-start" onClick={() => setReview((r) => !r)}>
        {t("inventory.recv.review_items", "Review items")} ({props.reviewLines.length})
        {flagged ? " •" : ""}
      </Button>
      {review
        ? props.reviewLines.map((l, i) => (
            <p key={i} className={l.warn ? "text-sm text-warning" : "text-sm"}>
              {l.name}: {l.qty} × {fmt(l.unitCost)} = {fmt(toCents(l.qty * l.unitCost))}
            </p>
          ))
        : null}
      <dl className="grid grid-cols-2 gap-1 text-sm">
        <dt>{t("total", "Total")}</dt>
        <dd className="text-end font-semibold">{fmt(total)}</dd>
        <dt>{t("amount", "Amount")}</dt>
        <dd className="text-end">{fmt(paid)}</dd>
        <dt>{t("inventory.recv.remaining_debt", "Remaining (debt)")}</dt>
        <dd className={remaining > 0.001 ? "text-end text-destructive" : "text-end text-success"}>
          {fmt(remaining)}
        </dd>
        {canPay ? (
          <>
            <dt>{t("inventory.recv.outstanding", "Outstanding")}</dt>
            <dd className="text-end">{fmt(props.supplierBalance)}</dd>
            <dt>{t("inventory.recv.new_balance", "New Balance")}</dt>
            <dd className={newBalance > 0.001 ? "text-end text-destructive" : "text-end"}>
              {fmt(newBalance)}
            </dd>
          </>
        ) : null}
      </dl>
      {canPay ? (
        <div className="flex flex-col gap-2">
          <div className="flex gap-2">
            {PAYMENT_METHODS_META.map((m) => (
              <Button
                key={m.id}
                size="sm"
                variant={m.id === method ? "default" : "outline"}
                onClick={() => setMethod(m.id)}
              >
                {t(m.labelKey, METHOD_FALLBACK[m.labelKey])}
              </Button>
            ))}
          </div>
          <Field label={t("select_register", "Select Register")}>
            <RegisterSelect
              registers={registers}
              method={method}
              value={registerId}
              onChange={setRegisterId}
            />
          </Field>
          <Field label={t("amount", "Amount")}>
            <div className="flex items-center gap-2">
              {position !== "after" ? <span>{symbol}</span> : null}
              <Input
                ref={amountRef}
                data-testid="checkout-amount"
                inputMode="decimal"
                value={text}
                onChange={(e) => /^\d*\.?\d*$/.test(e.target.value) && setText(e.target.value)}
                onKeyDown={(e) => e.key === "Enter" && !e.ctrlKey && confirm()}
              />
              {position === "after" ? <span>{symbol}</span> : null}
            </div>
          </Field>
          <div className="flex gap-2">
            <Button size="sm" variant="outline" onClick={() => setText(total.toFixed(2))}>
              {t("exact", "Exact")}
            </Button>
            <Button size="sm" variant="outline" onClick={() => setText("0")}>
              {t("inventory.recv.mark_unpaid", "Unpaid")}
            </Button>
          </div>
        </div>
      ) : (
        <p className="text-sm text-muted-foreground">
          {t("inventory.recv.select_supplier_to_pay", "Select a supplier to record a payment.")}
        </p>
      )}
    </FormDialog>
  );
}
