import { Calendar, Info } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { Callout } from "../ui";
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
  tone: "neutral" | "success" | "warning";
}) {
  const { t } = useTranslation();
  const counts = manifest.counts && typeof manifest.counts === "object" ? manifest.counts : {};
  return (
    <Callout tone={tone} className="gap-3 p-3" data-testid="backup-summary">
      <div className="flex flex-wrap gap-4 text-muted-foreground">
        <span className="inline-flex items-center gap-1.5">
          <Calendar className="size-3.5" aria-hidden="true" /> {formatStamp(manifest.created_at)}
        </span>
        <span className="inline-flex items-center gap-1.5">
          <Info className="size-3.5" aria-hidden="true" /> v{manifest.app_version ?? ""}
        </span>
      </div>
      <dl className="grid grid-cols-2 gap-2 sm:grid-cols-3">
        {SUMMARY_CATEGORIES.map(([key, label]) => (
          <div key={key}>
            <dt className="text-xs text-muted-foreground">
              {t(`settings.backup.cat_${key}`, label)}
            </dt>
            <dd className="font-semibold">{count(counts[key]).toLocaleString()}</dd>
          </div>
        ))}
      </dl>
      <div>
        {t("settings.backup.total_records", "Total records")}:{" "}
        <strong className="font-semibold">{count(manifest.total_records).toLocaleString()}</strong>
      </div>
    </Callout>
  );
}
