import * as RadioPrimitive from "@radix-ui/react-radio-group";
import type { ReactNode } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";

export type RadioCardOption = {
  value: string;
  label: ReactNode;
  description?: ReactNode;
  icon?: ReactNode;
  disabled?: boolean;
};

/** A choice among a few large cards (one per option); arrow keys move, mirrored in right-to-left. */
export function RadioCards({
  options,
  value,
  onValueChange,
  className,
  "aria-label": ariaLabel,
}: {
  options: readonly RadioCardOption[];
  /** The chosen option's value; "" while none is chosen. */
  value: string;
  onValueChange: (value: string) => void;
  className?: string;
  "aria-label"?: string;
}) {
  return (
    <RadioPrimitive.Root
      value={value}
      onValueChange={onValueChange}
      aria-label={ariaLabel}
      className={cn("grid grid-cols-2 gap-3", className)}
    >
      {options.map((option) => (
        <RadioPrimitive.Item
          key={option.value}
          value={option.value}
          disabled={option.disabled}
          className={cn(
            "group relative flex flex-col items-center gap-1.5 rounded-xl border-2 bg-card px-3 py-5 text-center transition-colors hover:bg-accent disabled:cursor-not-allowed disabled:opacity-50 data-[state=checked]:border-brand data-[state=checked]:bg-brand-soft [&_svg]:size-7",
            focusRing,
          )}
        >
          {option.icon}
          <span className="font-semibold">{option.label}</span>
          {option.description ? (
            <span className="text-sm text-muted-foreground">{option.description}</span>
          ) : null}
          <RadioPrimitive.Indicator className="absolute end-2 top-2 size-2.5 rounded-full bg-brand" />
        </RadioPrimitive.Item>
      ))}
    </RadioPrimitive.Root>
  );
}
