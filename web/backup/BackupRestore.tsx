import {
  ArchiveRestore,
  ArrowLeft,
  ArrowRight,
  CalendarPlus,
  CircleCheck,
  Database,
  LoaderCircle,
  Lock,
  TriangleAlert,
} from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { listen } from "../shell/bridge";
import { usePermission } from "../shell/access/usePermission";
import { messageOf } from "../shell/errorMessage";
import { useTranslation } from "../shell/i18n";
import { toast } from "../shell/providers/toast";
import {
  BACKUP_PROGRESS_EVENT,
  backupApi,
  backupFileName,
  isDesktopHost,
  RESTORE_STEPS,
  routeFailureText,
  type BackupProgress,
  type DataRootInfo,
  type Manifest,
  type RestoreResult,
} from "./backupApi";
import { useBackupSettings } from "./backupSettings";
import { confirms, pinReady, restartAfter } from "./confirmFields";
import { ConfirmPinFields } from "./ConfirmPinFields";
import { ExerciseView } from "./ExerciseView";
import { ManifestSummary } from "./ManifestSummary";
import "./backup.css";

export type BackupView = "choose" | "backup" | "restore" | "exercise";
export type RunState = "idle" | "running" | "done" | "error";

export const RESTORE_CONFIRM_WORD = "RESTORE";
export const RESTART_AFTER_RESTORE_MS = 6_000;

export const STEP_TEXTS: Record<(typeof RESTORE_STEPS)[number], string> = {
  validating: "Validating backup…",
  safety_snapshot: "Creating a safety copy…",
  stopping: "Stopping services…",
  restoring_database: "Restoring database…",
  restoring_files: "Restoring files…",
  restoring_settings: "Restoring settings…",
  finalizing: "Finalizing…",
};

interface BackupRun {
  state: RunState;
  progress: string;
  error: string;
  result: { fileName: string; folder: string } | null;
}

interface RestoreRun {
  state: RunState;
  file: string;
  manifest: Manifest | null;
  validating: boolean;
  validationError: string;
  confirm: string;
  pin: string;
  result: RestoreResult | null;
  error: string;
}

const IDLE_BACKUP: BackupRun = { state: "idle", progress: "", error: "", result: null };
const IDLE_RESTORE: RestoreRun = {
  state: "idle",
  file: "",
  manifest: null,
  validating: false,
  validationError: "",
  confirm: "",
  pin: "",
  result: null,
  error: "",
};

export function BackupRestore({
  variant = "page",
  initialAction = "choose",
}: {
  variant?: "page" | "modal";
  initialAction?: BackupView;
}) {
  const { t } = useTranslation();
  if (!isDesktopHost) {
    return (
      <div className={`bk-root bk-${variant}`} data-testid="backup-desktop-only">
        <h3>{t("settings.backup.desktop_only_title", "Available in the desktop app")}</h3>
        <p className="bk-muted">
          {t(
            "settings.backup.desktop_only_desc",
            "Backup & Restore runs in the Quenzo desktop application.",
          )}
        </p>
      </div>
    );
  }
  return <BackupRestoreInHost variant={variant} initialAction={initialAction} />;
}

function BackupRestoreInHost({
  variant,
  initialAction,
}: {
  variant: "page" | "modal";
  initialAction: BackupView;
}) {
  const { t, language } = useTranslation();
  const { check } = usePermission();
  const settings = useBackupSettings();
  const [view, setView] = useState<BackupView>(initialAction);
  const [dataRoot, setDataRoot] = useState<DataRootInfo | null>(null);
  const [progress, setProgress] = useState<BackupProgress | null>(null);
  const [backup, setBackup] = useState<BackupRun>(IDLE_BACKUP);
  const [restore, setRestore] = useState<RestoreRun>(IDLE_RESTORE);
  const [exerciseBusy, setExerciseBusy] = useState(false);

  const canCreate = check("settings.backup.create");
  const canRestore = check("settings.backup.restore");
  const canManage = check("settings.backup.manage");
  const canExercise = check("settings.exercise.manage");

  useEffect(() => {
    let live = true;
    let stop: (() => Promise<void>) | null = null;
    backupApi.dataRoot().then((info) => live && setDataRoot(info));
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
  const BackArrow = language === "ar" ? ArrowRight : ArrowLeft;
  const back = (
    <button
      type="button"
      className="bk-back"
      disabled={busy}
      onClick={() => setView("choose")}
      data-testid="backup-back"
    >
      <BackArrow size={16} aria-hidden /> {t("settings.backup.back", "Back")}
    </button>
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
      const prepared = await backupApi.prepare();
      say(t("settings.backup.progress_writing", "Writing backup file…"));
      const manifest = await backupApi.finalize({
        targetFolder: folder,
        outName: backupFileName(prepared.createdAt),
        backupFile: prepared.backupFile,
        createdAt: prepared.createdAt,
        pbVersion: prepared.pbVersion,
        counts: prepared.counts,
        totalRecords: prepared.total,
      });
      const fileName = manifest.file_name ?? "";
      setBackup({ state: "done", progress: "", error: "", result: { fileName, folder } });
      toast({ title: t("settings.backup.backup_done", "Backup created"), description: fileName });
    } catch (error) {
      const message = messageOf(error);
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
      setRestore({ ...IDLE_RESTORE, validationError: messageOf(error) });
      return;
    }
    if (!file) return;
    const chosen = file;
    setRestore({ ...IDLE_RESTORE, file: chosen, validating: true });
    try {
      const manifest = await backupApi.validate(chosen);
      setRestore((r) => (r.file === chosen ? { ...r, validating: false, manifest } : r));
    } catch (error) {
      const message = messageOf(error);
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
      setRestore((r) => ({ ...r, state: "error", error: messageOf(error), pin: "" }));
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
    <div className={`bk-root bk-${variant}`} data-testid="backup-restore">
      {body}
    </div>
  );
}

function keepFolder(setDefaultBackupFolder: (folder: string) => unknown, folder: string) {
  Promise.resolve()
    .then(() => setDefaultBackupFolder(folder))
    .catch((error) => console.warn("[Backup] Could not keep the default folder:", error));
}

function AccessDenied() {
  const { t } = useTranslation();
  return (
    <p className="bk-denied" data-testid="backup-denied">
      <Lock size={16} aria-hidden /> {t("common.access_denied", "Access Denied")}
    </p>
  );
}

function ChooseView({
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
      <h2 className="bk-title">{t("settings.backup.title", "Backup & Restore")}</h2>
      <p className="bk-muted">
        {t(
          "settings.backup.desc",
          "Save all your data to a single file, and restore it whenever you need. Works fully offline.",
        )}
      </p>
      {!canCreate && !canRestore && !canExercise ? (
        <AccessDenied />
      ) : (
        <div className="bk-cards">
          {canCreate && (
            <button
              type="button"
              className="bk-card"
              onClick={() => onPick("backup")}
              data-testid="backup-card-backup"
            >
              <Database size={28} aria-hidden />
              <strong>{t("settings.backup.backup_title", "Create a backup")}</strong>
              <span>
                {t(
                  "settings.backup.backup_card_desc",
                  "Save all your data to a single portable .qbk file.",
                )}
              </span>
            </button>
          )}
          {canRestore && (
            <button
              type="button"
              className="bk-card"
              onClick={() => onPick("restore")}
              data-testid="backup-card-restore"
            >
              <ArchiveRestore size={28} aria-hidden />
              <strong>{t("settings.backup.restore_title", "Restore from a backup")}</strong>
              <span>
                {t(
                  "settings.backup.restore_card_desc",
                  "Replace the current data with a backup file's contents.",
                )}
              </span>
              <span className="bk-warn-line">
                {t(
                  "settings.backup.restore_card_warn",
                  "Destructive — requires confirmation and your PIN",
                )}
              </span>
            </button>
          )}
          {canExercise && (
            <button
              type="button"
              className="bk-card"
              onClick={() => onPick("exercise")}
              data-testid="backup-card-exercise"
            >
              <CalendarPlus size={28} aria-hidden />
              <strong>{t("settings.exercise.new_title", "New Exercise…")}</strong>
              <span>
                {t(
                  "settings.exercise.new_card_desc",
                  "Close the current year and start a new one, carrying forward the data you choose.",
                )}
              </span>
              <span className="bk-warn-line">
                {t(
                  "settings.exercise.new_card_warn",
                  "Archives, then resets operational data — requires confirmation and your PIN",
                )}
              </span>
            </button>
          )}
        </div>
      )}
    </>
  );
}

function BackupPanel({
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
  const running = run.state === "running";
  const badge =
    dataRoot?.source === "portable"
      ? t("settings.backup.data_location_portable", "Portable")
      : dataRoot?.source === "env_override"
        ? t("settings.backup.data_location_custom", "Custom")
        : t("settings.backup.data_location_system", "System folder");
  const showNote =
    dataRoot && (dataRoot.source === "degraded" || (!dataRoot.portable && !!dataRoot.note));
  return (
    <>
      <h2 className="bk-title">{t("settings.backup.backup_title", "Create a backup")}</h2>
      {dataRoot && (
        <div className="bk-box" data-testid="backup-data-location">
          <div className="bk-row">
            <span className="bk-label">
              {t("settings.backup.data_location_label", "Data location")}
            </span>
            <span className="bk-badge">{badge}</span>
          </div>
          <code className="bk-path">{dataRoot.path}</code>
          {showNote && dataRoot.note && <p className="bk-amber">{dataRoot.note}</p>}
        </div>
      )}
      <div className="bk-box">
        <div className="bk-row">
          <span className="bk-label">
            {t("settings.backup.folder_label", "Default backup folder")}
          </span>
          <button type="button" className="bk-button" onClick={onChangeFolder}>
            {t("settings.backup.folder_change", "Change")}
          </button>
        </div>
        <code className="bk-path" data-testid="backup-folder">
          {folder ||
            t("settings.backup.folder_unset", "Not set — you'll be asked when you back up")}
        </code>
      </div>
      <div className="bk-box">
        <label className="bk-row bk-switch-row">
          <span>
            <span className="bk-label">
              {t(
                "settings.backup.auto_label",
                "Automatically create a backup when closing the application",
              )}
            </span>
            <span className="bk-muted bk-block">
              {t(
                "settings.backup.auto_desc",
                "On exit, Quenzo quietly saves a backup to your default folder, keeping only the latest (quenzo-autobackup.qbk).",
              )}
            </span>
          </span>
          <input
            type="checkbox"
            role="switch"
            className="bk-switch"
            checked={autoOnExit}
            disabled={!canManage}
            onChange={(e) => onToggleAuto(e.target.checked)}
            data-testid="backup-auto-switch"
          />
        </label>
        {autoOnExit && !folder && (
          <p className="bk-amber">
            {t(
              "settings.backup.auto_no_folder_hint",
              "You'll be asked to choose a folder the first time it runs.",
            )}
          </p>
        )}
      </div>
      <button
        type="button"
        className="bk-primary"
        disabled={running || !canCreate}
        onClick={onBackup}
        data-testid="backup-now"
      >
        {running ? (
          <>
            <LoaderCircle size={16} className="bk-spin" aria-hidden />{" "}
            {run.progress || t("settings.backup.backup_running", "Backing up…")}
          </>
        ) : (
          <>
            {!canCreate && <Lock size={16} aria-hidden />}{" "}
            {t("settings.backup.backup_btn", "Back Up Now")}
          </>
        )}
      </button>
      {run.state === "done" && run.result && (
        <div className="bk-box bk-tone-success" data-testid="backup-done">
          <CircleCheck size={16} aria-hidden />{" "}
          <strong>{t("settings.backup.backup_done", "Backup created")}</strong>
          <code className="bk-path">{run.result.fileName}</code>
          <code className="bk-path bk-muted">{run.result.folder}</code>
        </div>
      )}
      {run.state === "error" && (
        <div className="bk-box bk-tone-error" data-testid="backup-error">
          {run.error}
        </div>
      )}
    </>
  );
}

function RestorePanel({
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
  const ready =
    !!run.file &&
    !!run.manifest &&
    confirms(run.confirm, RESTORE_CONFIRM_WORD) &&
    pinReady(run.pin) &&
    !running &&
    canRestore;
  const step = progress?.step;
  const stepText = step
    ? t(`settings.backup.step_${step}`, STEP_TEXTS[step as keyof typeof STEP_TEXTS] ?? step)
    : "";
  const percent =
    progress && progress.total > 0 ? Math.round((progress.index / progress.total) * 100) : 0;
  const warnings = run.result?.warnings ?? [];
  return (
    <>
      <h2 className="bk-title">{t("settings.backup.restore_title", "Restore from a backup")}</h2>
      <p className="bk-box bk-tone-error">
        <TriangleAlert size={16} aria-hidden />{" "}
        {t(
          "settings.backup.restore_warning",
          "Restoring REPLACES all current data (products, orders, customers, staff, settings) with the backup's contents. A safety copy of your current data is taken first.",
        )}
      </p>
      <button
        type="button"
        className="bk-button"
        disabled={running}
        onClick={onChoose}
        data-testid="restore-choose"
      >
        {t("settings.backup.restore_choose", "Choose a backup file (.qbk)")}
      </button>
      {run.file && (
        <code className="bk-path" data-testid="restore-file">
          {run.file}
        </code>
      )}
      {run.validating && (
        <p className="bk-muted">
          <LoaderCircle size={16} className="bk-spin" aria-hidden />{" "}
          {t("settings.backup.restore_validating", "Validating backup…")}
        </p>
      )}
      {run.validationError && (
        <div className="bk-box bk-tone-error" data-testid="restore-invalid">
          {t("settings.backup.restore_invalid", "This file could not be validated:")}{" "}
          {run.validationError}
        </div>
      )}
      {run.manifest && run.state === "idle" && (
        <div className="bk-form">
          <ManifestSummary manifest={run.manifest} tone="info" />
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
          <button
            type="button"
            className="bk-danger"
            disabled={!ready}
            onClick={onRestore}
            data-testid="restore-run"
          >
            {!canRestore && <Lock size={16} aria-hidden />}{" "}
            {t("settings.backup.restore_btn", "Replace all data & restore")}
          </button>
        </div>
      )}
      {running && (
        <div className="bk-box bk-tone-info" data-testid="restore-progress">
          <p>
            <LoaderCircle size={16} className="bk-spin" aria-hidden /> {stepText}
          </p>
          <div className="bk-bar">
            <div className="bk-bar-fill" style={{ width: `${percent}%` }} />
          </div>
          <p className="bk-muted">
            {t("settings.backup.restore_dont_close", "Please don't close the app while restoring.")}
          </p>
        </div>
      )}
      {run.state === "done" && run.result && (
        <div
          className={`bk-box ${warnings.length ? "bk-tone-warning" : "bk-tone-success"}`}
          data-testid="restore-done"
        >
          <strong>
            {warnings.length
              ? t("settings.backup.restore_warnings", "Restored with warnings")
              : t("settings.backup.restore_done", "Restore complete")}
          </strong>
          <ManifestSummary
            manifest={run.result.manifest ?? {}}
            tone={warnings.length ? "warning" : "success"}
          />
          {warnings.map((warning, i) => (
            <p key={i} className="bk-amber">
              {warning}
            </p>
          ))}
          <p className="bk-muted">{t("settings.backup.restore_reloading", "Reloading the app…")}</p>
        </div>
      )}
      {run.state === "error" && (
        <div className="bk-box bk-tone-error" data-testid="restore-error">
          {run.error}
        </div>
      )}
    </>
  );
}
