import type { ReactNode } from "react";

/** A control followed by its clickable label, when it has one. */
export function Labelled({
  id,
  label,
  children,
}: {
  id: string;
  label?: ReactNode;
  children: ReactNode;
}) {
  if (!label) return <>{children}</>;
  return (
    <span className="inline-flex items-center gap-2">
      {children}
      <label htmlFor={id} className="cursor-pointer text-sm">
        {label}
      </label>
    </span>
  );
}
