// The payment-method choices of the report filters, in their fixed order, and their labels.
import {
  METHOD_SPLIT,
  METHOD_TERM,
  METHOD_UNKNOWN,
  PAYMENT_METHODS_META,
} from "../pos/orders/orderConstants";
import type { Translate } from "../i18n/translation";

const TENDER_LABELS: Record<string, string> = { cash: "Cash", card: "Card", app: "App" };

export const CASH_METHODS = PAYMENT_METHODS_META.map((m) => m.id);

export function methodOptions(t: Translate): { value: string; label: string }[] {
  return [
    ...PAYMENT_METHODS_META.map((m) => ({
      value: m.id,
      label: t(`common.${m.labelKey}`, TENDER_LABELS[m.labelKey] ?? m.id),
    })),
    { value: METHOD_TERM, label: t("orders.filters.method_term", "Term (On Account)") },
    { value: METHOD_SPLIT, label: t("orders.filters.method_split", "Split") },
    { value: METHOD_UNKNOWN, label: t("orders.filters.method_unknown", "Unknown / Empty") },
  ];
}

/** The label of a method id, the id itself when it is none of the choices. */
export function methodLabelOf(t: Translate): (id: string) => string {
  const options = methodOptions(t);
  return (id) => options.find((o) => o.value === id)?.label ?? id;
}

/** The chosen methods in the choices' order. */
export function orderedMethods(chosen: readonly string[], t: Translate): string[] {
  return methodOptions(t)
    .filter((o) => chosen.includes(o.value))
    .map((o) => o.label);
}
