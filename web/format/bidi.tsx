import type { ReactNode } from "react";

/** Keeps numbers, codes and phone numbers left-to-right inside right-to-left text. */
export function Num({
  children,
  className,
  "data-testid": testId,
}: {
  children?: ReactNode;
  className?: string;
  "data-testid"?: string;
}) {
  return (
    <span dir="ltr" className={className} data-testid={testId}>
      {children}
    </span>
  );
}

/** The text wrapped in a left-to-right isolate. */
export function lri(text?: string | number | null): string {
  return `\u2066${text ?? ""}\u2069`;
}

/**
 * An order number as read: one "#" before it. The numbers of the day hold their own
 * ("261216#0004") and take no second one; older numbers and short ids get it.
 */
export function orderRef(number?: string | number | null): string {
  const text = String(number ?? "").trim();
  if (!text) return "";
  return text.includes("#") ? text : `#${text}`;
}

/** The one way a screen shows an order number: with its single "#", isolated left to right. */
export function OrderNumber({
  value,
  className,
}: {
  value?: string | number | null;
  className?: string;
}) {
  return (
    <bdi dir="ltr" className={className}>
      {orderRef(value)}
    </bdi>
  );
}
