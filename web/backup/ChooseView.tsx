import { ArchiveRestore, CalendarPlus, Database } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { cn, focusRing } from "../ui";
import type { BackupView } from "./backupRun";
import { AccessDenied, Hint, ViewTitle } from "./parts";

/** The first view: one card per thing the member may do. */
export function ChooseView({
  canCreate,
  canRestore,
  canExercise,
  onPick,
}: {
  canCreate: boolean;
  canRestore: boolean;
  canExercise: boolean;
  onPick: (view: BackupView) => void;
}) {
  const { t } = useTranslation();
  return (
    <>
      <ViewTitle>{t("settings.backup.title", "Backup & Restore")}</ViewTitle>
      <Hint>
        {t(
          "settings.backup.desc",
          "Save all your data to a single file, and restore it whenever you need. Works fully offline.",
        )}
      </Hint>
      {!canCreate && !canRestore && !canExercise ? (
        <AccessDenied />
      ) : (
        <div className="grid grid-cols-[repeat(auto-fit,minmax(14rem,1fr))] gap-4">
          {canCreate && (
            <ActionCard
              icon={<Database />}
              title={t("settings.backup.backup_title", "Create a backup")}
              description={t(
                "settings.backup.backup_card_desc",
                "Save all your data to a single portable .qbk file.",
              )}
              onClick={() => onPick("backup")}
              testId="backup-card-backup"
            />
          )}
          {canRestore && (
            <ActionCard
              icon={<ArchiveRestore />}
              title={t("settings.backup.restore_title", "Restore from a backup")}
              description={t(
                "settings.backup.restore_card_desc",
                "Replace the current data with a backup file's contents.",
              )}
              warning={t(
                "settings.backup.restore_card_warn",
                "Destructive — requires confirmation and your PIN",
              )}
              onClick={() => onPick("restore")}
              testId="backup-card-restore"
            />
          )}
          {canExercise && (
            <ActionCard
              icon={<CalendarPlus />}
              title={t("settings.exercise.new_title", "New Exercise…")}
              description={t(
                "settings.exercise.new_card_desc",
                "Close the current year and start a new one, carrying forward the data you choose.",
              )}
              warning={t(
                "settings.exercise.new_card_warn",
                "Archives, then resets operational data — requires confirmation and your PIN",
              )}
              onClick={() => onPick("exercise")}
              testId="backup-card-exercise"
            />
          )}
        </div>
      )}
    </>
  );
}

function ActionCard({
  icon,
  title,
  description,
  warning,
  onClick,
  testId,
}: {
  icon: ReactNode;
  title: string;
  description: string;
  warning?: string;
  onClick: () => void;
  testId: string;
}) {
  return (
    <button
      type="button"
      className={cn(
        "flex flex-col items-start gap-2 rounded-xl border bg-card p-5 text-start text-card-foreground shadow-sm transition-colors hover:border-foreground/30 hover:bg-accent/40",
        focusRing,
      )}
      onClick={onClick}
      data-testid={testId}
    >
      <span className="text-muted-foreground [&_svg]:size-7" aria-hidden="true">
        {icon}
      </span>
      <strong className="font-semibold">{title}</strong>
      <span className="text-sm text-muted-foreground">{description}</span>
      {warning ? <span className="text-xs text-destructive">{warning}</span> : null}
    </button>
  );
}
