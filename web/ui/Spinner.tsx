import { Loader2 } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "./cn";

const spinnerSizes = { sm: "size-4", md: "size-5", lg: "size-8" } as const;

/** A turning ring; with `label` it is announced as a status, else it is decoration. */
export function Spinner({
  size = "md",
  label,
  className,
}: {
  size?: keyof typeof spinnerSizes;
  label?: string;
  className?: string;
}) {
  const ring = (
    <Loader2 aria-hidden="true" className={cn("animate-spin", spinnerSizes[size], className)} />
  );
  if (!label) return ring;
  return (
    <span role="status" className="inline-flex items-center gap-2">
      {ring}
      <span className="sr-only">{label}</span>
    </span>
  );
}

/** A pulsing placeholder of the size its classes give it. */
export function Skeleton({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      aria-hidden="true"
      className={cn("animate-pulse rounded-md bg-muted", className)}
      {...props}
    />
  );
}
