import { cn } from "../ui";

/** The photo, or the name's first letter on a disc (grey for an inactive person). */
export function WaiterAvatar({
  name,
  avatar,
  active = true,
  className,
}: {
  name: string;
  avatar?: string;
  active?: boolean;
  className?: string;
}) {
  if (avatar)
    return (
      <img src={avatar} alt="" className={cn("h-12 w-12 rounded-full object-cover", className)} />
    );
  return (
    <span
      aria-hidden="true"
      className={cn(
        "flex h-12 w-12 items-center justify-center rounded-full text-lg font-semibold",
        active ? "bg-primary text-primary-foreground" : "bg-muted text-muted-foreground",
        className,
      )}
    >
      {(name.trim()[0] ?? "?").toUpperCase()}
    </span>
  );
}
