import { Eye, EyeOff } from "lucide-react";
import { useState } from "react";
import { cn } from "./cn";
import { focusRing } from "./focus";
import { Input, type InputProps } from "./Input";

export type PasswordInputProps = Omit<InputProps, "type"> & {
  /** The name of the show/hide button. */
  toggleLabel: string;
  /** Shown as text; give it with `onShownChange` to let another field follow the same toggle. */
  shown?: boolean;
  onShownChange?: (shown: boolean) => void;
};

/** A password field with a button at its end side that shows or hides what was typed. */
export function PasswordInput({
  toggleLabel,
  shown,
  onShownChange,
  className,
  ...props
}: PasswordInputProps) {
  const [ownShown, setOwnShown] = useState(false);
  const visible = shown ?? ownShown;
  const toggle = () => (onShownChange ?? setOwnShown)(!visible);
  return (
    <div className={cn("relative w-full", className)}>
      <Input {...props} type={visible ? "text" : "password"} className="pe-11" />
      <button
        type="button"
        aria-label={toggleLabel}
        aria-pressed={visible}
        disabled={props.disabled}
        onClick={toggle}
        className={cn(
          "absolute inset-y-1 end-1 flex w-9 items-center justify-center rounded-md text-muted-foreground hover:bg-accent hover:text-foreground disabled:pointer-events-none",
          focusRing,
        )}
      >
        {visible ? (
          <EyeOff className="size-4" aria-hidden="true" />
        ) : (
          <Eye className="size-4" aria-hidden="true" />
        )}
      </button>
    </div>
  );
}
