import * as PopoverPrimitive from "@radix-ui/react-popover";
import type { ComponentProps } from "react";
import { cn } from "./cn";
import { popoverPanel } from "./pickerStyles";

/** Radix popover: `open` and `onOpenChange` on Popover; Escape and a click outside close it. */
export const Popover = PopoverPrimitive.Root;
export const PopoverTrigger = PopoverPrimitive.Trigger;

/** The floating panel, under body; `align` start by default. */
export function PopoverContent({
  className,
  align = "start",
  sideOffset = 4,
  ...props
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        align={align}
        sideOffset={sideOffset}
        className={cn(popoverPanel, "p-1", className)}
        {...props}
      />
    </PopoverPrimitive.Portal>
  );
}
