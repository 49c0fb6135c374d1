import type { ComponentProps } from "react";
import { cn } from "./cn";

export type CalloutTone = "neutral" | "destructive" | "success" | "warning";

const tones: Record<CalloutTone, string> = {
  neutral: "border-border bg-muted/50 text-foreground",
  destructive: "border-destructive/30 bg-destructive-soft text-destructive",
  success: "border-success/30 bg-success-soft text-foreground",
  warning: "border-warning/30 bg-warning-soft text-foreground",
};

/**
 * A tinted box for a notice, a warning or the outcome of an action, in the flow of the screen.
 * Not announced by itself: give it `role="alert"` or `role="status"` when it should be.
 */
export function Callout({
  tone = "neutral",
  className,
  ...props
}: ComponentProps<"div"> & { tone?: CalloutTone }) {
  return (
    <div
      className={cn(
        "flex flex-col gap-2 rounded-lg border px-4 py-3 text-sm [&_svg]:shrink-0",
        tones[tone],
        className,
      )}
      {...props}
    />
  );
}
