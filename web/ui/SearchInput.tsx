import { Search } from "lucide-react";
import { cn } from "./cn";
import { Input, type InputProps } from "./Input";

/** A text field with a magnifier at its start side; its placeholder also names it. */
export function SearchInput({ className, placeholder, ...props }: InputProps) {
  return (
    <div className={cn("relative w-full", className)}>
      <Search
        className="pointer-events-none absolute start-3 top-1/2 size-4 -translate-y-1/2 text-muted-foreground"
        aria-hidden="true"
      />
      <Input
        type="search"
        aria-label={placeholder}
        placeholder={placeholder}
        {...props}
        className="ps-9"
      />
    </div>
  );
}
