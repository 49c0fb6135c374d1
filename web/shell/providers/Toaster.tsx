import { X } from "lucide-react";
import { useEffect } from "react";
import { dismiss, TOAST_VISIBLE_MS, useToastStore } from "./toast";

/** The one toast host of the pages. */
export function Toaster() {
  const toasts = useToastStore((s) => s.toasts);
  const shown = toasts.find((t) => t.open);

  useEffect(() => {
    if (!shown) return;
    const timer = setTimeout(() => dismiss(shown.id), TOAST_VISIBLE_MS);
    return () => clearTimeout(timer);
  }, [shown]);

  return (
    <ol className="toaster" aria-live="polite" data-testid="toaster">
      {toasts.map((t) => (
        <li
          key={t.id}
          role="status"
          data-state={t.open ? "open" : "closed"}
          className={`toast ${t.variant === "destructive" ? "toast-destructive" : ""}`}
        >
          <div className="toast-text">
            {t.title ? <p className="toast-title">{t.title}</p> : null}
            {t.description ? <p className="toast-description">{t.description}</p> : null}
          </div>
          {t.action}
          <button
            type="button"
            className="toast-close"
            aria-label="Close"
            onClick={() => dismiss(t.id)}
          >
            <X size={14} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ol>
  );
}
