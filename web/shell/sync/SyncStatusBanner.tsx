import { AlertTriangle, RefreshCw, WifiOff, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Button, cn } from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { useConnectionStore } from "./connection";
import { OfflineBanner } from "./OfflineBanner";
import {
  anyLoading,
  CRITICAL_KEYS,
  failedKeys,
  hasCriticalFailure,
  useSyncStatusStore,
} from "./syncStatus";

/** `hostStatus`: the host's word on this terminal's data server, shown in the offline marker. */
export function SyncStatusBanner({
  onRetry,
  hostStatus,
}: {
  onRetry: () => void;
  hostStatus?: ReactNode;
}) {
  const { t } = useTranslation();
  const entries = useSyncStatusStore((s) => s.entries);
  const [dismissed, setDismissed] = useState(false);
  const online = useConnectionStore((s) => s.online);
  const failed = failedKeys(entries);
  const critical = hasCriticalFailure(entries);
  const loading = anyLoading(entries);
  if (!online) return <OfflineBanner hostStatus={hostStatus} />;
  if (failed.length === 0 || (dismissed && !critical)) return null;

  const label = (key: string) => t(`sync.labels.${key}`, key);
  const failedCritical = failed.filter((k) => CRITICAL_KEYS.includes(k));
  const firstError = failedCritical.length > 0 ? entries[failedCritical[0]].error : null;
  const Icon = loading ? RefreshCw : critical ? WifiOff : AlertTriangle;

  const spin = loading ? "animate-spin" : undefined;

  return (
    // The tone classes name the banner's kind for whoever reads the page (tests, the smoke run).
    <div
      role="alert"
      aria-live="assertive"
      className={cn(
        "fixed inset-x-0 top-0 z-toast px-4 py-2 text-sm shadow-md",
        critical
          ? "sync-banner-critical bg-destructive text-destructive-foreground"
          : "sync-banner-warning border-b border-warning/40 bg-warning-soft text-foreground",
      )}
      data-testid="sync-banner"
    >
      <div className="flex items-center gap-3">
        <Icon
          className={cn("size-5 shrink-0", !critical && "text-warning", spin)}
          aria-hidden="true"
        />
        <p className="flex-1" data-testid="sync-banner-message">
          {critical ? (
            <>
              <strong>{t("sync.critical_fail", "Critical data failed to load: ")}</strong>
              {failedCritical.map(label).join(", ")}.
              {t("sync.pos_warning", "The POS may not work correctly.")}
              {firstError ? <small> ({firstError})</small> : null}
            </>
          ) : (
            <>
              <strong>{t("sync.some_fail", "Some data failed to load: ")}</strong>
              {failed.map(label).join(", ")}.
              {t("sync.pos_available", "Core POS functions are still available.")}
            </>
          )}
        </p>
        <Button
          id="sync-retry-btn"
          variant="secondary"
          size="sm"
          className="h-8"
          disabled={loading}
          onClick={() => {
            setDismissed(false);
            onRetry();
          }}
        >
          <RefreshCw className={cn("size-3.5", spin)} aria-hidden="true" />
          {loading ? t("sync.retrying", "Retrying…") : t("sync.retry", "Retry")}
        </Button>
        {!critical && (
          <Button
            id="sync-dismiss-btn"
            variant="ghost"
            size="icon"
            className="size-8 hover:bg-warning/15"
            aria-label={t("sync.dismiss", "Dismiss warning")}
            onClick={() => setDismissed(true)}
          >
            <X className="size-4" aria-hidden="true" />
          </Button>
        )}
      </div>
      {failed.length > 1 && (
        <ul className="mt-1 ps-7 text-xs" data-testid="sync-banner-details">
          {failed.map((key) => (
            <li key={key}>
              {label(key)}: {entries[key].error || t("sync.unknown_error", "Unknown error")}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
