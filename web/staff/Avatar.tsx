import { cn } from "../ui";

const sizes = { sm: "size-7 text-xs", md: "size-10 text-sm", lg: "size-16 text-2xl" } as const;

/** A round photo, or the name's first letter when there is none. */
export function Avatar({
  name,
  photo,
  size = "md",
  className,
}: {
  name: string;
  photo?: string | null;
  size?: keyof typeof sizes;
  className?: string;
}) {
  return (
    <span
      className={cn(
        "inline-flex shrink-0 select-none items-center justify-center overflow-hidden rounded-full bg-brand-soft font-semibold text-brand",
        sizes[size],
        className,
      )}
    >
      {photo ? (
        <img src={photo} alt="" className="size-full object-cover" />
      ) : (
        (name.charAt(0) || "?").toUpperCase()
      )}
    </span>
  );
}
