import { Lock, TriangleAlert } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { Button, Callout, Progress, Spinner } from "../ui";
import type { BackupProgress } from "./backupApi";
import {
  progressPercent,
  RESTORE_CONFIRM_WORD,
  restoreReady,
  stepText,
  type RestoreRun,
} from "./backupRun";
import { ConfirmPinFields } from "./ConfirmPinFields";
import { ManifestSummary } from "./ManifestSummary";
import { Hint, PathText, ViewTitle, Working } from "./parts";

/** The restore view: choose a file, read its summary, confirm with the word and the PIN. */
export function RestorePanel({
  run,
  progress,
  canRestore,
  onChoose,
  onConfirm,
  onPin,
  onRestore,
}: {
  run: RestoreRun;
  progress: BackupProgress | null;
  canRestore: boolean;
  onChoose: () => void;
  onConfirm: (text: string) => void;
  onPin: (text: string) => void;
  onRestore: () => void;
}) {
  const { t } = useTranslation();
  const running = run.state === "running";
  const warnings = run.result?.warnings ?? [];
  return (
    <>
      <ViewTitle>{t("settings.backup.restore_title", "Restore from a backup")}</ViewTitle>
      <Callout tone="destructive" className="flex-row items-start">
        <TriangleAlert className="mt-0.5 size-4" aria-hidden="true" />
        <p>
          {t(
            "settings.backup.restore_warning",
            "Restoring REPLACES all current data (products, orders, customers, staff, settings) with the backup's contents. A safety copy of your current data is taken first.",
          )}
        </p>
      </Callout>
      <Button
        variant="outline"
        className="self-start"
        disabled={running}
        onClick={onChoose}
        data-testid="restore-choose"
      >
        {t("settings.backup.restore_choose", "Choose a backup file (.qbk)")}
      </Button>
      {run.file && <PathText data-testid="restore-file">{run.file}</PathText>}
      {run.validating && (
        <Working>{t("settings.backup.restore_validating", "Validating backup…")}</Working>
      )}
      {run.validationError && (
        <Callout tone="destructive" data-testid="restore-invalid">
          {t("settings.backup.restore_invalid", "This file could not be validated:")}{" "}
          {run.validationError}
        </Callout>
      )}
      {run.manifest && run.state === "idle" && (
        <div className="flex flex-col gap-3">
          <ManifestSummary manifest={run.manifest} tone="neutral" />
          <ConfirmPinFields
            confirmLabel={t("settings.backup.confirm_label", "Type 'RESTORE' to confirm")}
            pinLabel={t("settings.backup.pin_label", "Security PIN")}
            word={RESTORE_CONFIRM_WORD}
            confirm={run.confirm}
            pin={run.pin}
            onConfirm={onConfirm}
            onPin={onPin}
            testId="restore"
          />
          <Button
            variant="destructive"
            className="self-start"
            disabled={!restoreReady(run, canRestore)}
            onClick={onRestore}
            data-testid="restore-run"
          >
            {!canRestore && <Lock className="size-4" aria-hidden="true" />}
            {t("settings.backup.restore_btn", "Replace all data & restore")}
          </Button>
        </div>
      )}
      {running && (
        <Callout data-testid="restore-progress">
          <p className="flex items-center gap-2 font-medium">
            <Spinner size="sm" />
            {stepText(progress, t)}
          </p>
          <Progress value={progressPercent(progress)} />
          <Hint>
            {t("settings.backup.restore_dont_close", "Please don't close the app while restoring.")}
          </Hint>
        </Callout>
      )}
      {run.state === "done" && run.result && (
        <Callout tone={warnings.length ? "warning" : "success"} data-testid="restore-done">
          <strong className="font-semibold">
            {warnings.length
              ? t("settings.backup.restore_warnings", "Restored with warnings")
              : t("settings.backup.restore_done", "Restore complete")}
          </strong>
          <ManifestSummary
            manifest={run.result.manifest ?? {}}
            tone={warnings.length ? "warning" : "success"}
          />
          {warnings.map((warning, i) => (
            <p key={i} className="text-warning">
              {warning}
            </p>
          ))}
          {run.result.kept_backup && (
            <p data-testid="restore-kept-backup">
              {t(
                "settings.backup.restore_kept_backup",
                "The last automatic backup, of your data as it was before this restore, is kept as {{file}}: it can be restored from this screen.",
                { file: run.result.kept_backup },
              )}
            </p>
          )}
          <Hint>{t("settings.backup.restore_reloading", "Reloading the app…")}</Hint>
        </Callout>
      )}
      {run.state === "error" && (
        <Callout tone="destructive" data-testid="restore-error">
          {run.error}
        </Callout>
      )}
    </>
  );
}
