import { ArrowLeft } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { Button } from "./Button";
import { cn } from "./cn";

/** The back arrow of a screen's own top row, pointing to the start side. */
export function BackButton({ onClick, label }: { onClick: () => void; label?: string }) {
  const { t } = useTranslation();
  return (
    <Button
      variant="ghost"
      size="icon"
      aria-label={label ?? t("common.back", "Back")}
      onClick={onClick}
    >
      <ArrowLeft className="rtl:rotate-180" aria-hidden="true" />
    </Button>
  );
}

/** A screen's top row: back, title and subtitle at the start, the actions at the end. */
export function PageHeader({
  title,
  subtitle,
  onBack,
  actions,
  className,
}: {
  title: ReactNode;
  subtitle?: ReactNode;
  /** Shows the back arrow (pointing to the start side). */
  onBack?: () => void;
  actions?: ReactNode;
  className?: string;
}) {
  const { t } = useTranslation();
  return (
    <header className={cn("flex flex-wrap items-center gap-3 px-gutter py-4", className)}>
      {onBack ? (
        <Button variant="ghost" size="icon" aria-label={t("common.back", "Back")} onClick={onBack}>
          <ArrowLeft className="size-5 rtl:rotate-180" aria-hidden="true" />
        </Button>
      ) : null}
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-2xl font-semibold leading-tight">{title}</h1>
        {subtitle ? <p className="truncate text-sm text-muted-foreground">{subtitle}</p> : null}
      </div>
      {actions ? <div className="flex flex-wrap items-center gap-2">{actions}</div> : null}
    </header>
  );
}
