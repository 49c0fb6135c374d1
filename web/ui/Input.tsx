import type { ComponentProps } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";

export type ControlSize = "sm" | "md" | "lg";

export const controlHeights: Record<ControlSize, string> = {
  sm: "h-control-sm text-sm",
  md: "h-control-md text-sm",
  lg: "h-control-lg text-base",
};

/** The frame shared by text fields, selects and picker triggers. */
export const controlFrame = cn(
  "w-full rounded-lg border border-input bg-background px-3 text-foreground placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:opacity-50 aria-[invalid=true]:border-destructive",
  focusRing,
);

export type InputProps = Omit<ComponentProps<"input">, "size"> & { size?: ControlSize };

export function Input({ size = "md", className, type = "text", ...props }: InputProps) {
  return (
    <input type={type} className={cn(controlFrame, controlHeights[size], className)} {...props} />
  );
}

export function Textarea({ className, rows = 3, ...props }: ComponentProps<"textarea">) {
  return (
    <textarea rows={rows} className={cn(controlFrame, "py-2 text-sm", className)} {...props} />
  );
}
