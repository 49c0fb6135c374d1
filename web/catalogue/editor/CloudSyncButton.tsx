import { Check, CloudUpload, Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import type { Translate } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { Button } from "../../ui";
import { pushCatalog } from "../publication";
import { cloudSyncOutcome } from "./cloudSyncOutcome";

const CHECK_MARK_MS = 2500;

/** "Sync to Cloud": publishes the saved products (not the form's unsaved changes). */
export function CloudSyncButton({ t }: { t: Translate }) {
  const [running, setRunning] = useState(false);
  const [synced, setSynced] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const sync = async () => {
    setRunning(true);
    try {
      const outcome = cloudSyncOutcome(await pushCatalog("products"), t);
      if (outcome.kind === "synced") {
        setSynced(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setSynced(false), CHECK_MARK_MS);
        toast({ title: outcome.title, description: outcome.description });
      } else toastError(outcome.title, outcome.description);
    } catch (error) {
      toastError(t("products.error", "Error"), messageOf(error));
    } finally {
      setRunning(false);
    }
  };

  const Icon = running ? Loader2 : synced ? Check : CloudUpload;
  return (
    <Button
      variant="outline"
      size="sm"
      data-testid="editor-cloud-sync"
      disabled={running}
      title={t("products.cloud_sync_hint", "Publish the saved menu to Quenzo Cloud")}
      onClick={() => void sync()}
    >
      <Icon className={running ? "animate-spin" : undefined} aria-hidden="true" />
      {running
        ? t("products.cloud_syncing", "Syncing…")
        : t("products.cloud_sync", "Sync to Cloud")}
    </Button>
  );
}
