import { hostText } from "../shell/hostText";
import { useTranslation } from "../i18n/translation";
import { Callout, type CalloutTone } from "../ui";
import type { RestoreRecovery } from "./backupApi";

const tones: Record<RestoreRecovery["outcome"], CalloutTone> = {
  rolled_back: "warning",
  completed: "success",
  failed: "destructive",
};

/** What the last start did about a restore it found unfinished. */
export function RecoveryNotice({ recovery }: { recovery: RestoreRecovery }) {
  const { t } = useTranslation();
  const text =
    recovery.outcome === "rolled_back"
      ? t(
          "settings.backup.recovery_rolled_back",
          "Your data was put back as it was before the restore. Nothing was lost; you can run the restore again.",
        )
      : recovery.outcome === "completed"
        ? t(
            "settings.backup.recovery_completed",
            "The restore was interrupted at its very end; the restored data is in place.",
          )
        : t(
            "settings.backup.recovery_failed",
            "The data could not be put back by itself. Do not take sales; contact support with this detail: {{detail}}",
            { detail: hostText(recovery.message, t) },
          );
  return (
    <Callout
      tone={tones[recovery.outcome]}
      role={recovery.outcome === "failed" ? "alert" : "status"}
      data-testid="restore-recovery"
      data-outcome={recovery.outcome}
    >
      <p className="font-medium">
        {t("settings.backup.recovery_title", "The last start found an unfinished restore")}
      </p>
      <p>{text}</p>
    </Callout>
  );
}
