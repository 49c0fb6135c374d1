import { X } from "lucide-react";
import { useEffect } from "react";
import { cn, focusRing } from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { dismiss, TOAST_VISIBLE_MS, useToastStore } from "./toast";

const tones = {
  default: "border-border bg-card text-card-foreground",
  destructive: "border-destructive bg-destructive text-destructive-foreground",
} as const;

/**
 * The one toast host of the pages, in the end corner above the bottom safe area. Its own list,
 * not a dismissable layer: Escape stays with the dialog a toast reports on.
 */
export function Toaster() {
  const { t } = useTranslation();
  const toasts = useToastStore((s) => s.toasts);
  const shown = toasts.find((toast) => toast.open);

  useEffect(() => {
    if (!shown) return;
    const timer = setTimeout(() => dismiss(shown.id), TOAST_VISIBLE_MS);
    return () => clearTimeout(timer);
  }, [shown]);

  return (
    <ol
      className="pointer-events-none fixed bottom-4 end-4 z-toast mb-safe-bottom flex w-[26rem] max-w-[calc(100vw-2rem)] flex-col gap-2"
      aria-live="polite"
      data-testid="toaster"
    >
      {toasts.map((toast) => (
        <li
          key={toast.id}
          role="status"
          data-state={toast.open ? "open" : "closed"}
          className={cn(
            "pointer-events-auto flex items-start gap-3 rounded-lg border p-4 shadow-lg transition-opacity duration-300 data-[state=closed]:opacity-0 data-[state=open]:animate-fade-in",
            tones[toast.variant ?? "default"],
          )}
        >
          <div className="min-w-0 flex-1">
            {toast.title ? <p className="font-semibold">{toast.title}</p> : null}
            {toast.description ? (
              <p className="mt-0.5 text-sm opacity-90">{toast.description}</p>
            ) : null}
          </div>
          {toast.action}
          <button
            type="button"
            aria-label={t("common.close", "Close")}
            className={cn("-me-1 -mt-1 rounded-md p-1 opacity-70 hover:opacity-100", focusRing)}
            onClick={() => dismiss(toast.id)}
          >
            <X className="size-4" aria-hidden="true" />
          </button>
        </li>
      ))}
    </ol>
  );
}
