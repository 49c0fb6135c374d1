// What the backup and restore views show, computed from the state of a run: no React here.
import type { Translate } from "../i18n/translation";
import {
  RESTORE_STEPS,
  type BackupProgress,
  type DataRootInfo,
  type Manifest,
  type RestoreResult,
} from "./backupApi";
import { confirms, pinReady } from "./confirmFields";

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

export interface BackupRun {
  state: RunState;
  progress: string;
  error: string;
  result: { fileName: string; folder: string } | null;
}

export interface RestoreRun {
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

export const IDLE_BACKUP: BackupRun = { state: "idle", progress: "", error: "", result: null };
export const IDLE_RESTORE: RestoreRun = {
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

/** A validated file, the typed word and a PIN long enough, while nothing runs. */
export function restoreReady(run: RestoreRun, canRestore: boolean): boolean {
  return (
    canRestore &&
    run.state !== "running" &&
    !!run.file &&
    !!run.manifest &&
    confirms(run.confirm, RESTORE_CONFIRM_WORD) &&
    pinReady(run.pin)
  );
}

/** The host's stage in the user's words; a stage this page does not know is shown by its name. */
export function stepText(progress: BackupProgress | null, t: Translate): string {
  const step = progress?.step;
  if (!step) return "";
  return t(`settings.backup.step_${step}`, STEP_TEXTS[step as keyof typeof STEP_TEXTS] ?? step);
}

export function progressPercent(progress: BackupProgress | null): number {
  if (!progress || !(progress.total > 0)) return 0;
  return Math.round((progress.index / progress.total) * 100);
}

/** The badge beside the data folder, and whether the host's note about it is worth showing. */
export function dataLocation(
  root: DataRootInfo,
  t: Translate,
): { badge: string; note: string | null } {
  const badge =
    root.source === "portable"
      ? t("settings.backup.data_location_portable", "Portable")
      : root.source === "env_override"
        ? t("settings.backup.data_location_custom", "Custom")
        : t("settings.backup.data_location_system", "System folder");
  const worthShowing = root.source === "degraded" || !root.portable;
  return { badge, note: worthShowing && root.note ? root.note : null };
}
