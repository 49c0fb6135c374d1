import { cn } from "./cn";

/**
 * A bar filled from the start side to `value` percent (0 to 100). The fill is a width, not a
 * transform, so it grows from the right in Arabic.
 */
export function Progress({
  value,
  label,
  className,
}: {
  value: number;
  /** The bar's accessible name. */
  label?: string;
  className?: string;
}) {
  const percent = Math.min(100, Math.max(0, Number.isFinite(value) ? value : 0));
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
      className={cn("h-2 w-full overflow-hidden rounded-full bg-muted", className)}
    >
      <div
        className="h-full rounded-full bg-primary transition-[width] duration-200"
        style={{ width: `${percent}%` }}
      />
    </div>
  );
}
