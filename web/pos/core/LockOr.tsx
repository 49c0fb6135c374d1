import { Lock } from "lucide-react";

/** A button's own icon, or a lock when the user lacks its right. */
export function LockOr({ icon: Icon, locked }: { icon: typeof Lock; locked: boolean }) {
  const Shown = locked ? Lock : Icon;
  return <Shown className="size-4" aria-hidden="true" />;
}
