import type { ReactNode } from "react";
import { cn } from "../ui";

/** A boxed line of advice (info) or of caution (danger) inside a dialog. */
export function Notice({
  tone = "info",
  className,
  children,
}: {
  tone?: "info" | "danger";
  className?: string;
  children: ReactNode;
}) {
  return (
    <p
      className={cn(
        "rounded-lg px-3 py-2 text-sm",
        tone === "info" ? "bg-muted text-muted-foreground" : "bg-destructive-soft text-destructive",
        className,
      )}
    >
      {children}
    </p>
  );
}
