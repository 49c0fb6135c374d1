import { Num } from "../format/bidi";
import { Skeleton } from "../ui";
import { Z_MASK } from "../printing/zReport";

/** A figure as money, the mask without its right, a grey bar while it loads. */
export function Masked({
  value,
  allowed,
  fmt,
  loading = false,
  sign = "",
}: {
  value: number | null | undefined;
  allowed: boolean;
  fmt: (n: number) => string;
  loading?: boolean;
  sign?: string;
}) {
  if (loading || value === null || value === undefined) return <Skeleton className="h-6 w-24" />;
  if (!allowed) return <span data-testid="masked">{Z_MASK}</span>;
  // Nothing paid out is 0.00, not −0.00.
  return (
    <Num>
      {Math.abs(value) >= 0.005 ? sign : ""}
      {fmt(value)}
    </Num>
  );
}
