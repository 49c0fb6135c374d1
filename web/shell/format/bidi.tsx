import type { ReactNode } from "react";

/** Keeps numbers, codes and phone numbers left-to-right inside right-to-left text. */
export function Num({ children, className }: { children?: ReactNode; className?: string }) {
  return (
    <span dir="ltr" className={className}>
      {children}
    </span>
  );
}

/** The text wrapped in a left-to-right isolate. */
export function lri(text?: string | number | null): string {
  return `\u2066${text ?? ""}\u2069`;
}
