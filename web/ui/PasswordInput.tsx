import { Eye, EyeOff } from "lucide-react";
import { useState } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";
import { Input, type InputProps } from "./Input";

export type PasswordInputProps = Omit<InputProps, "type"> & {
  /** The accessible name of the eye button that shows and hides what was typed. */
  toggleLabel: string;
};

/**
 * A password field with an eye button at its end side. Inside a Field, the label, id and error
 * reach the input itself.
 */
export function PasswordInput({ toggleLabel, className, ...props }: PasswordInputProps) {
  const [shown, setShown] = useState(false);
  return (
    <div className={cn("relative w-full", className)}>
      <Input {...props} type={shown ? "text" : "password"} className="pe-11" />
      <button
        type="button"
        aria-label={toggleLabel}
        disabled={props.disabled}
        onClick={() => setShown((x) => !x)}
        className={cn(
          "absolute inset-y-0 end-0 flex w-10 items-center justify-center rounded-e-lg text-muted-foreground hover:text-foreground disabled:pointer-events-none",
          focusRing,
        )}
      >
        {shown ? (
          <EyeOff className="size-4" aria-hidden="true" />
        ) : (
          <Eye className="size-4" aria-hidden="true" />
        )}
      </button>
    </div>
  );
}
