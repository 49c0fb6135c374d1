import { AlertTriangle, RefreshCw, WifiOff } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "../i18n";
import {
  anyLoading,
  CRITICAL_KEYS,
  failedKeys,
  hasCriticalFailure,
  useSyncStatusStore,
} from "./syncStatus";
import "./sync.css";

export function SyncStatusBanner({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation();
  const entries = useSyncStatusStore((s) => s.entries);
  const [dismissed, setDismissed] = useState(false);
  const failed = failedKeys(entries);
  const critical = hasCriticalFailure(entries);
  const loading = anyLoading(entries);
  if (failed.length === 0 || (dismissed && !critical)) return null;

  const label = (key: string) => t(`sync.labels.${key}`, key);
  const failedCritical = failed.filter((k) => CRITICAL_KEYS.includes(k));
  const firstError = failedCritical.length > 0 ? entries[failedCritical[0]].error : null;
  const Icon = loading ? RefreshCw : critical ? WifiOff : AlertTriangle;

  return (
    <div
      role="alert"
      aria-live="assertive"
      className={`sync-banner ${critical ? "sync-banner-critical" : "sync-banner-warning"}`}
      data-testid="sync-banner"
    >
      <div className="sync-banner-row">
        <Icon className={loading ? "sync-spin" : undefined} size={18} aria-hidden="true" />
        <p className="sync-banner-message" data-testid="sync-banner-message">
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
        <button
          id="sync-retry-btn"
          type="button"
          disabled={loading}
          onClick={() => {
            setDismissed(false);
            onRetry();
          }}
        >
          <RefreshCw className={loading ? "sync-spin" : undefined} size={14} aria-hidden="true" />
          {loading ? t("sync.retrying", "Retrying…") : t("sync.retry", "Retry")}
        </button>
        {!critical && (
          <button
            id="sync-dismiss-btn"
            type="button"
            aria-label={t("sync.dismiss", "Dismiss warning")}
            onClick={() => setDismissed(true)}
          >
            ×
          </button>
        )}
      </div>
      {failed.length > 1 && (
        <ul className="sync-banner-details" data-testid="sync-banner-details">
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
