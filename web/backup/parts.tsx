// Small pieces the backup, restore and exercise views share.
import { Lock } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { cn, Spinner } from "../ui";

export function ViewTitle({ children }: { children: ReactNode }) {
  return <h2 className="text-xl font-semibold leading-tight">{children}</h2>;
}

export function Hint({ className, ...props }: ComponentProps<"p">) {
  return <p className={cn("text-sm text-muted-foreground", className)} {...props} />;
}

/**
 * A file or folder path, in the code font and broken anywhere so that it never overflows. Always
 * left to right (an Arabic screen would otherwise move the leading slash to the end), and standing
 * at the start side of the column.
 */
export function PathText({ className, ...props }: ComponentProps<"code">) {
  return (
    <code
      dir="ltr"
      className={cn("self-start break-all font-mono text-xs", className)}
      {...props}
    />
  );
}

/** A line saying that something is under way. */
export function Working({ children }: { children: ReactNode }) {
  return (
    <p className="flex items-center gap-2 text-sm text-muted-foreground">
      <Spinner size="sm" />
      {children}
    </p>
  );
}

export function AccessDenied() {
  const { t } = useTranslation();
  return (
    <p className="flex items-center gap-2 text-destructive" data-testid="backup-denied">
      <Lock className="size-4" aria-hidden="true" /> {t("common.access_denied", "Access Denied")}
    </p>
  );
}
