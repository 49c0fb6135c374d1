import { cn } from "../ui";
import type { Livreur } from "./livreursApi";

/** The driver's photo, or the first two letters of the name in capitals. */
export function DriverAvatar({
  driver,
  className,
}: {
  driver: Pick<Livreur, "name" | "avatar">;
  className?: string;
}) {
  if (driver.avatar)
    return (
      <img
        src={driver.avatar}
        alt=""
        className={cn("h-9 w-9 rounded-full object-cover", className)}
      />
    );
  return (
    <span
      aria-hidden="true"
      className={cn(
        "flex h-9 w-9 items-center justify-center rounded-full bg-brand-soft text-xs font-semibold text-brand",
        className,
      )}
    >
      {driver.name.slice(0, 2).toUpperCase()}
    </span>
  );
}
