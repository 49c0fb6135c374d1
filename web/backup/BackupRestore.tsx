import { ArrowLeft } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { listen } from "../shell/bridge";
import { usePermission } from "../shell/access/usePermission";
import { hostText } from "../shell/hostText";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { Button, cn } from "../ui";
import {
  BACKUP_PROGRESS_EVENT,
  backupApi,
  backupFileName,
  isDesktopHost,
  RESTORE_STEPS,
  routeFailureText,
  type BackupProgress,
  type DataRootInfo,
  type RestoreRecovery,
} from "./backupApi";
import { BackupPanel } from "./BackupPanel";
import {
  IDLE_BACKUP,
  IDLE_RESTORE,
  RESTART_AFTER_RESTORE_MS,
  type BackupRun,
  type BackupView,
  type RestoreRun,
} from "./backupRun";
import { useBackupSettings } from "./backupSettings";
import { ChooseView } from "./ChooseView";
import { restartAfter } from "./confirmFields";
import { ExerciseView } from "./ExerciseView";
import { AccessDenied, Hint } from "./parts";
import { RecoveryNotice } from "./RecoveryNotice";
import { RestorePanel } from "./RestorePanel";
import { backUpInto } from "./snapshotFile";

type Variant = "page" | "modal";

// In the header's dialog the view scrolls inside the dialog's frame; as a page it takes the gutter.
const frames: Record<Variant, string> = {
  page: "gap-4 p-gutter",
  modal: "max-h-[72vh] gap-3 overflow-y-auto p-3",
};

export function BackupRestore({
  variant = "page",
  initialAction = "choose",
}: {
  variant?: Variant;
  initialAction?: BackupView;
}) {
  const { t } = useTranslation();
  if (!isDesktopHost) {
    return (
      <div className={cn("flex flex-col", frames[variant])} data-testid="backup-desktop-only">
        <h3 className="text-lg font-semibold">
          {t("settings.backup.desktop_only_title", "Available in the desktop app")}
        </h3>
        <Hint>
          {t(
            "settings.backup.desktop_only_desc",
            "Backup & Restore runs in the Quenzo desktop application.",
          )}
        </Hint>
      </div>
    );
  }
  return <BackupRestoreInHost variant={variant} initialAction={initialAction} />;
}

function BackupRestoreInHost({
  variant,
  initialAction,
}: {
  variant: Variant;
  initialAction: BackupView;
}) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const settings = useBackupSettings();
  const [view, setView] = useState<BackupView>(initialAction);
  const [dataRoot, setDataRoot] = useState<DataRootInfo | null>(null);
  const [progress, setProgress] = useState<BackupProgress | null>(null);
  const [backup, setBackup] = useState<BackupRun>(IDLE_BACKUP);
  const [restore, setRestore] = useState<RestoreRun>(IDLE_RESTORE);
  const [exerciseBusy, setExerciseBusy] = useState(false);
  const [recovery, setRecovery] = useState<RestoreRecovery | null>(null);

  const canCreate = check("settings.backup.create");
  const canRestore = check("settings.backup.restore");
  const canManage = check("settings.backup.manage");
  const canExercise = check("settings.exercise.manage");

  useEffect(() => {
    let live = true;
    let stop: (() => Promise<void>) | null = null;
    backupApi.dataRoot().then((info) => live && setDataRoot(info));
    // Read once: the host forgets the note as it answers, so the screen keeps it while open.
    backupApi.takeRestoreRecovery().then((note) => note && setRecovery(note));
    listen<BackupProgress>(BACKUP_PROGRESS_EVENT, (event) => {
      if (live) setProgress(event.payload);
    })
      .then((unlisten) => {
        if (live) stop = unlisten;
        else unlisten().catch(() => {});
      })
      .catch(() => {});
    return () => {
      live = false;
      stop?.().catch(() => {});
    };
  }, []);

  const busy = backup.state === "running" || restore.state === "running" || exerciseBusy;
  const back = (
    <Button
      variant="ghost"
      size="sm"
      className="-ms-2 self-start"
      disabled={busy}
      onClick={() => setView("choose")}
      data-testid="backup-back"
    >
      <ArrowLeft className="size-4 rtl:rotate-180" aria-hidden="true" />
      {t("settings.backup.back", "Back")}
    </Button>
  );

  const runBackup = async () => {
    setBackup({ state: "running", progress: "", error: "", result: null });
    const say = (text: string) => setBackup((b) => ({ ...b, progress: text }));
    try {
      let folder = settings.defaultBackupFolder;
      if (!folder) {
        say(t("settings.backup.progress_choose_folder", "Choose a folder…"));
        const chosen = await backupApi.pickFolder();
        if (!chosen) {
          setBackup(IDLE_BACKUP);
          return;
        }
        folder = chosen;
        keepFolder(settings.setDefaultBackupFolder, chosen);
      }
      say(t("settings.backup.progress_preparing", "Preparing a consistent backup…"));
      const { fileName } = await backUpInto(
        folder,
        (prepared) => backupFileName(prepared.createdAt),
        t,
        () => say(t("settings.backup.progress_writing", "Writing backup file…")),
      );
      setBackup({ state: "done", progress: "", error: "", result: { fileName, folder } });
      toast({ title: t("settings.backup.backup_done", "Backup created"), description: fileName });
    } catch (error) {
      const message = hostText(error, t);
      setBackup({ state: "error", progress: "", error: message, result: null });
      toast({
        title: t("settings.backup.backup_failed", "Backup failed"),
        description: message,
        variant: "destructive",
      });
    }
  };

  const chooseFile = async () => {
    setRestore(IDLE_RESTORE);
    let file: string | null = null;
    try {
      file = await backupApi.pickFile();
    } catch (error) {
      setRestore({ ...IDLE_RESTORE, validationError: hostText(error, t) });
      return;
    }
    if (!file) return;
    const chosen = file;
    setRestore({ ...IDLE_RESTORE, file: chosen, validating: true });
    try {
      const manifest = await backupApi.validate(chosen);
      setRestore((r) => (r.file === chosen ? { ...r, validating: false, manifest } : r));
    } catch (error) {
      const message = hostText(error, t);
      setRestore((r) =>
        r.file === chosen ? { ...r, validating: false, validationError: message } : r,
      );
    }
  };

  const runRestore = async () => {
    const { file } = restore;
    const pin = restore.pin.trim();
    setRestore((r) => ({ ...r, state: "running", error: "", result: null }));
    setProgress({ step: "validating", index: 1, total: RESTORE_STEPS.length });
    let pinCheck: { ok: boolean; hasPin: boolean };
    try {
      pinCheck = await backupApi.verifyPin(pin);
    } catch (error) {
      setRestore((r) => ({ ...r, state: "error", error: routeFailureText(error, t), pin: "" }));
      return;
    }
    try {
      if (!pinCheck.ok) {
        const error = pinCheck.hasPin
          ? t("settings.backup.pin_bad", "Incorrect security PIN.")
          : t(
              "settings.backup.pin_not_set",
              "No security PIN is set for your account. Set one first, then try again.",
            );
        setRestore((r) => ({ ...r, state: "error", error, pin: "" }));
        return;
      }
      const result = await backupApi.restore(file);
      setRestore((r) => ({ ...r, state: "done", result, pin: "" }));
      restartAfter(RESTART_AFTER_RESTORE_MS);
    } catch (error) {
      setRestore((r) => ({ ...r, state: "error", error: hostText(error, t), pin: "" }));
    }
  };

  let body: ReactNode;
  if (view === "choose") {
    body = (
      <ChooseView
        canCreate={canCreate}
        canRestore={canRestore}
        canExercise={canExercise}
        onPick={setView}
      />
    );
  } else if (view === "backup") {
    body = (
      <>
        {back}
        <BackupPanel
          run={backup}
          dataRoot={dataRoot}
          folder={settings.defaultBackupFolder}
          autoOnExit={settings.autoBackupOnExit}
          canCreate={canCreate}
          canManage={canManage}
          onChangeFolder={async () => {
            const chosen = await backupApi.pickFolder().catch(() => null);
            if (chosen) keepFolder(settings.setDefaultBackupFolder, chosen);
          }}
          onToggleAuto={(on) => settings.setAutoBackupOnExit(on)}
          onBackup={runBackup}
        />
      </>
    );
  } else if (view === "restore") {
    body = (
      <>
        {back}
        <RestorePanel
          run={restore}
          progress={progress}
          canRestore={canRestore}
          onChoose={chooseFile}
          onConfirm={(confirm) => setRestore((r) => ({ ...r, confirm }))}
          onPin={(pin) => setRestore((r) => ({ ...r, pin }))}
          onRestore={runRestore}
        />
      </>
    );
  } else {
    body = (
      <>
        {back}
        {canExercise ? <ExerciseView onBusyChange={setExerciseBusy} /> : <AccessDenied />}
      </>
    );
  }

  return (
    <div className={cn("flex flex-col", frames[variant])} data-testid="backup-restore">
      {recovery && <RecoveryNotice recovery={recovery} />}
      {body}
    </div>
  );
}

function keepFolder(setDefaultBackupFolder: (folder: string) => unknown, folder: string) {
  Promise.resolve()
    .then(() => setDefaultBackupFolder(folder))
    .catch((error) => console.warn("[Backup] Could not keep the default folder:", error));
}
