import { CircleCheck, Lock } from "lucide-react";
import { useId } from "react";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, Callout, Card, Label, Switch } from "../ui";
import type { DataRootInfo } from "./backupApi";
import { dataLocation, type BackupRun } from "./backupRun";
import { Hint, PathText, ViewTitle } from "./parts";

/** The backup view: where the data lives, where backups go, the backup at exit, Back Up Now. */
export function BackupPanel({
  run,
  dataRoot,
  folder,
  autoOnExit,
  canCreate,
  canManage,
  onChangeFolder,
  onToggleAuto,
  onBackup,
}: {
  run: BackupRun;
  dataRoot: DataRootInfo | null;
  folder: string;
  autoOnExit: boolean;
  canCreate: boolean;
  canManage: boolean;
  onChangeFolder: () => void;
  onToggleAuto: (on: boolean) => void;
  onBackup: () => void;
}) {
  const { t } = useTranslation();
  const autoId = useId();
  const running = run.state === "running";
  const location = dataRoot ? dataLocation(dataRoot, t) : null;
  return (
    <>
      <ViewTitle>{t("settings.backup.backup_title", "Create a backup")}</ViewTitle>
      {dataRoot && location && (
        <Card className="flex flex-col gap-2 p-4" data-testid="backup-data-location">
          <div className="flex items-center justify-between gap-3">
            <span className="font-medium">
              {t("settings.backup.data_location_label", "Data location")}
            </span>
            <Badge variant="secondary">{location.badge}</Badge>
          </div>
          <PathText>{dataRoot.path}</PathText>
          {location.note && (
            <p className="text-sm text-warning">
              <bdi>{location.note}</bdi>
            </p>
          )}
        </Card>
      )}
      <Card className="flex flex-col gap-2 p-4">
        <div className="flex items-center justify-between gap-3">
          <span className="font-medium">
            {t("settings.backup.folder_label", "Default backup folder")}
          </span>
          <Button variant="outline" size="sm" onClick={onChangeFolder}>
            {t("settings.backup.folder_change", "Change")}
          </Button>
        </div>
        <PathText data-testid="backup-folder">
          {folder ||
            t("settings.backup.folder_unset", "Not set — you'll be asked when you back up")}
        </PathText>
      </Card>
      <Card className="flex flex-col gap-2 p-4">
        <div className="flex items-center justify-between gap-3">
          <div className="flex flex-col gap-1">
            <Label htmlFor={autoId} className="leading-normal">
              {t(
                "settings.backup.auto_label",
                "Automatically create a backup when closing the application",
              )}
            </Label>
            <Hint id={`${autoId}-hint`}>
              {t(
                "settings.backup.auto_desc",
                "On exit, Quenzo quietly saves a backup to your default folder, keeping only the latest (quenzo-autobackup.qbk).",
              )}
            </Hint>
          </div>
          <Switch
            id={autoId}
            aria-describedby={`${autoId}-hint`}
            checked={autoOnExit}
            disabled={!canManage}
            onCheckedChange={onToggleAuto}
            data-testid="backup-auto-switch"
          />
        </div>
        {autoOnExit && !folder && (
          <p className="text-sm text-warning">
            {t(
              "settings.backup.auto_no_folder_hint",
              "You'll be asked to choose a folder the first time it runs.",
            )}
          </p>
        )}
      </Card>
      <Button
        className="self-start"
        loading={running}
        disabled={!canCreate}
        onClick={onBackup}
        data-testid="backup-now"
      >
        {running ? (
          run.progress || t("settings.backup.backup_running", "Backing up…")
        ) : (
          <>
            {!canCreate && <Lock className="size-4" aria-hidden="true" />}
            {t("settings.backup.backup_btn", "Back Up Now")}
          </>
        )}
      </Button>
      {run.state === "done" && run.result && (
        <Callout tone="success" data-testid="backup-done">
          <strong className="flex items-center gap-2 font-semibold">
            <CircleCheck className="size-4 text-success" aria-hidden="true" />
            {t("settings.backup.backup_done", "Backup created")}
          </strong>
          <PathText>{run.result.fileName}</PathText>
          <PathText className="text-muted-foreground">{run.result.folder}</PathText>
        </Callout>
      )}
      {run.state === "error" && (
        <Callout tone="destructive" data-testid="backup-error">
          {run.error}
        </Callout>
      )}
    </>
  );
}
