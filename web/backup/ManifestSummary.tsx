import { Calendar, Info } from "lucide-react";
import { useTranslation } from "../shell/i18n";
import type { Manifest } from "./backupApi";

export const SUMMARY_CATEGORIES = [
  ["products", "Products"],
  ["customers", "Customers"],
  ["inventory", "Inventory"],
  ["orders", "Orders"],
  ["settings", "Settings"],
  ["images", "Images"],
] as const;

const two = (n: number) => String(n).padStart(2, "0");

/** dd/mm/yyyy HH:MM in local time; a text that is no date is shown as it stands. */
export function formatStamp(text: string | null | undefined): string {
  const value = text ?? "";
  const date = new Date(value);
  if (!value || Number.isNaN(date.getTime())) return value;
  return (
    `${two(date.getDate())}/${two(date.getMonth() + 1)}/${date.getFullYear()} ` +
    `${two(date.getHours())}:${two(date.getMinutes())}`
  );
}

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export function ManifestSummary({
  manifest,
  tone,
}: {
  manifest: Manifest;
  tone: "info" | "success" | "warning";
}) {
  const { t } = useTranslation();
  const counts = manifest.counts && typeof manifest.counts === "object" ? manifest.counts : {};
  return (
    <div className={`bk-summary bk-tone-${tone}`} data-testid="backup-summary">
      <div className="bk-summary-head">
        <span>
          <Calendar size={14} aria-hidden /> {formatStamp(manifest.created_at)}
        </span>
        <span>
          <Info size={14} aria-hidden /> v{manifest.app_version ?? ""}
        </span>
      </div>
      <dl className="bk-summary-grid">
        {SUMMARY_CATEGORIES.map(([key, label]) => (
          <div key={key}>
            <dt>{t(`settings.backup.cat_${key}`, label)}</dt>
            <dd>{count(counts[key]).toLocaleString()}</dd>
          </div>
        ))}
      </dl>
      <div className="bk-summary-total">
        {t("settings.backup.total_records", "Total records")}:{" "}
        <strong>{count(manifest.total_records).toLocaleString()}</strong>
      </div>
    </div>
  );
}
