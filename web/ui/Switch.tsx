import * as SwitchPrimitive from "@radix-ui/react-switch";
import { useId, type ComponentProps, type ReactNode } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";
import { Labelled } from "./Labelled";

export type SwitchProps = ComponentProps<typeof SwitchPrimitive.Root> & { label?: ReactNode };

export function Switch({ label, id, className, ...props }: SwitchProps) {
  const generated = useId();
  const controlId = id ?? generated;
  return (
    <Labelled id={controlId} label={label}>
      <SwitchPrimitive.Root
        id={controlId}
        className={cn(
          "inline-flex h-6 w-11 shrink-0 cursor-pointer items-center rounded-full border-2 border-transparent bg-input transition-colors disabled:cursor-not-allowed disabled:opacity-50 data-[state=checked]:bg-primary",
          focusRing,
          className,
        )}
        {...props}
      >
        <SwitchPrimitive.Thumb className="pointer-events-none block size-5 rounded-full bg-background shadow-sm transition-transform data-[state=checked]:translate-x-5 rtl:data-[state=checked]:-translate-x-5" />
      </SwitchPrimitive.Root>
    </Labelled>
  );
}
