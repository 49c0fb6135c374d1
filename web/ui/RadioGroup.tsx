import * as RadioPrimitive from "@radix-ui/react-radio-group";
import { useId, type ComponentProps, type ReactNode } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";
import { Labelled } from "./Labelled";

export type RadioOption = { value: string; label: ReactNode; disabled?: boolean };

export type RadioGroupProps = Omit<ComponentProps<typeof RadioPrimitive.Root>, "children"> & {
  options: readonly RadioOption[];
};

/** Arrow keys move between the options (mirrored in right-to-left). */
export function RadioGroup({
  options,
  orientation = "vertical",
  className,
  ...props
}: RadioGroupProps) {
  const base = useId();
  return (
    <RadioPrimitive.Root
      orientation={orientation}
      className={cn(
        "flex gap-3",
        orientation === "vertical" ? "flex-col" : "flex-row flex-wrap",
        className,
      )}
      {...props}
    >
      {options.map((option, index) => {
        const id = `${base}-${index}`;
        return (
          <Labelled key={option.value} id={id} label={option.label}>
            <RadioPrimitive.Item
              id={id}
              value={option.value}
              disabled={option.disabled}
              className={cn(
                "inline-flex size-5 shrink-0 items-center justify-center rounded-full border border-input bg-background disabled:cursor-not-allowed disabled:opacity-50 data-[state=checked]:border-primary",
                focusRing,
              )}
            >
              <RadioPrimitive.Indicator className="block size-2.5 rounded-full bg-primary" />
            </RadioPrimitive.Item>
          </Labelled>
        );
      })}
    </RadioPrimitive.Root>
  );
}
