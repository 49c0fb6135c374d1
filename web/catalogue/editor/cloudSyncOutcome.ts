// What "Sync to Cloud" reports for the results of publishing the products.
import type { Translate } from "../../i18n/translation";
import type { PushResult } from "../publication";

export type CloudSyncOutcome =
  | { kind: "synced"; title: string; description: string }
  | { kind: "failed" | "not-configured"; title: string; description: string };

export function cloudSyncOutcome(results: readonly PushResult[], t: Translate): CloudSyncOutcome {
  const result = results.find((r) => r.entity === "products");
  if (!result)
    // Nothing was attempted: the link is off or has no key.
    return {
      kind: "not-configured",
      title: t("settings.cloud_status_disabled", "Not configured"),
      description: t(
        "settings.cloud_sync_disabled_desc",
        "Enable Quenzo Cloud and save an API key first.",
      ),
    };
  if (result.ok)
    return {
      kind: "synced",
      title: t("products.cloud_synced", "Synced to Cloud"),
      description: t("products.cloud_synced_desc", "The menu was published to Quenzo Cloud."),
    };
  const status = result.status !== undefined ? `HTTP ${result.status} ` : "";
  const detail = `${status}${result.error ?? ""}`.trim();
  return {
    kind: "failed",
    title: t("settings.cloud_sync_failed", "Some items failed to sync"),
    description: detail || t("products.failed_save_product", "Failed to save product"),
  };
}
