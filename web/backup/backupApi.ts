import { invoke, isDesktopHost } from "../shell/bridge";
import { hostText } from "../shell/hostText";
import type { Translate } from "../i18n/translation";
import { pb } from "../shell/pb";

export { isDesktopHost };

/** What the data server answers after writing a consistent copy of its data. */
export interface PrepareAnswer {
  backupFile: string;
  createdAt: string;
  pbVersion: string;
  counts: Record<string, number>;
  total: number;
}

export interface PinCheck {
  ok: boolean;
  hasPin: boolean;
}

/** The manifest of a backup archive, as the host answers it. */
export interface Manifest {
  app?: string;
  format_version?: number;
  app_version?: string;
  pb_version?: string;
  created_at?: string;
  counts?: Record<string, number> | null;
  total_records?: number;
  pb_backup_sha256?: string;
  file_name?: string;
}

export interface RestoreResult {
  ok: boolean;
  manifest: Manifest;
  warnings: string[];
  /** The last exit backup, of the data as it was, kept under a name of its own ("" when none). */
  kept_backup?: string;
}

export type DataRootSource = "env_override" | "portable" | "app_data" | "degraded";

export interface DataRootInfo {
  path: string;
  source: DataRootSource;
  portable: boolean;
  note?: string | null;
}

export interface FinalizeRequest {
  targetFolder: string;
  outName: string;
  backupFile: string;
  createdAt: string;
  pbVersion: string;
  counts: Record<string, number>;
  totalRecords: number;
}

/** What a disk lacks for a backup, as the host measured it before the data server writes. */
export interface RoomShortfall {
  /** "backup_folder": the chosen folder's disk (which also takes the server's copy when shared). */
  disk: "backup_folder" | "data";
  needed_bytes: number;
  free_bytes: number;
  missing_bytes: number;
  /** What the backup takes, and the margin kept beside it (needed = backup + margin). */
  backup_bytes?: number;
  margin_bytes?: number;
}

export interface AutoBackupConfig {
  enabled: boolean;
  folder: string;
}

export type AutoBackupStatus = "ok" | "error" | "skipped_no_folder";

export interface AutoBackupResult {
  status: AutoBackupStatus;
  error: string;
  file: string;
}

/** Why the exit backup failed, for the owner's language. */
export type AutoBackupFailureCode = "no_room" | "no_backup_folder" | "data_server_down" | "failed";

/** What stays told on the dashboard until a member who manages backups has seen it. */
export interface BackupNotices {
  autoBackup: (AutoBackupResult & { code: AutoBackupFailureCode | "" }) | null;
  restoreRecovery: RestoreRecovery | null;
}

/** One stage of a restore, as the host reports it before running it. */
/** What the last start did about a restore it found unfinished (the host tells it once). */
export type RestoreRecoveryOutcome = "rolled_back" | "completed" | "failed";
export interface RestoreRecovery {
  outcome: RestoreRecoveryOutcome;
  /** The host's own account, in English: shown as the detail of a failure. */
  message: string;
}
const RECOVERY_OUTCOMES: readonly string[] = ["rolled_back", "completed", "failed"];

export interface BackupProgress {
  step: RestoreStep;
  index: number;
  total: number;
}

export const RESTORE_STEPS = [
  "validating",
  "safety_snapshot",
  "stopping",
  "restoring_database",
  "restoring_files",
  "restoring_settings",
  "finalizing",
] as const;
export type RestoreStep = (typeof RESTORE_STEPS)[number];

export const BACKUP_PROGRESS_EVENT = "backup-progress";

const two = (n: number) => String(n).padStart(2, "0");

/** quenzo-backup-YYYYMMDD-HHMMSS.qbk in local time; a text that is no date uses the current time. */
export function backupFileName(createdAt: string): string {
  let date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) date = new Date();
  const day = `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}`;
  const time = `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  return `quenzo-backup-${day}-${time}.qbk`;
}

/**
 * The text shown for a failure: a data-server route's `error` code, else the error's message,
 * else the rejection itself (the host rejects with plain texts).
 */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error && typeof error === "object") {
    const e = error as {
      response?: { error?: unknown };
      data?: { error?: unknown };
      message?: unknown;
    };
    if (typeof e.response?.error === "string" && e.response.error) return e.response.error;
    if (typeof e.data?.error === "string" && e.data.error) return e.data.error;
    if (typeof e.message === "string" && e.message) return e.message;
  }
  return String(error);
}

/**
 * The words for a refused PIN route: the PIN codes the data server answers have texts of their
 * own; any other failure shows as `errorText` gives it, a host text in the reader's language.
 */
export function routeFailureText(error: unknown, t: Translate): string {
  const code = errorText(error);
  const body = (error as { response?: { retryAfterSeconds?: unknown } } | null)?.response;
  switch (code) {
    case "invalid_pin":
      return t("settings.backup.pin_bad", "Incorrect security PIN.");
    case "no_pin_configured":
      return t(
        "settings.backup.pin_not_set",
        "No security PIN is set for your account. Set one first, then try again.",
      );
    case "pin_locked": {
      const seconds = Number(body?.retryAfterSeconds);
      const minutes = Number.isFinite(seconds) && seconds > 0 ? Math.ceil(seconds / 60) : 1;
      return t("home.forgot_error_locked", "Too many attempts. Try again in {{minutes}} minutes.", {
        minutes,
      });
    }
    default:
      return hostText(code, t);
  }
}

async function quietly<T>(call: () => Promise<T>): Promise<T | null> {
  if (!isDesktopHost) return null;
  try {
    return await call();
  } catch {
    return null;
  }
}

export const backupApi = {
  prepare(): Promise<PrepareAnswer> {
    return pb.send<PrepareAnswer>("/api/admin/backup/prepare", {
      method: "POST",
      body: {},
      requestKey: null,
    });
  },

  async verifyPin(pin: string): Promise<PinCheck> {
    try {
      const answer = await pb.send("/api/admin/backup/verify-pin", {
        method: "POST",
        body: { pin },
        requestKey: null,
      });
      return { ok: answer?.ok === true, hasPin: answer?.hasPin !== false };
    } catch (error) {
      // A refused PIN may come back as a 4xx that still carries the check's fields.
      const body = (error as { response?: Record<string, unknown> })?.response;
      if (body && typeof body.ok === "boolean" && typeof body.error !== "string")
        return { ok: body.ok, hasPin: body.hasPin !== false };
      throw error;
    }
  },

  dataRoot(): Promise<DataRootInfo | null> {
    return quietly(() => invoke<DataRootInfo>("get_data_root_info"));
  },

  pickFolder(): Promise<string | null> {
    return invoke<string | null>("pick_backup_folder");
  },

  pickFile(): Promise<string | null> {
    return invoke<string | null>("pick_backup_file");
  },

  /** Null when the folder's disk (and the data's) have room for the server's copy and the file. */
  checkRoom(targetFolder: string): Promise<RoomShortfall | null> {
    return invoke<RoomShortfall | null>("check_backup_room", { targetFolder });
  },

  finalize(args: FinalizeRequest): Promise<Manifest> {
    return invoke<Manifest>("finalize_backup", { args: { ...args } });
  },

  validate(qbkPath: string): Promise<Manifest> {
    return invoke<Manifest>("validate_backup", { qbkPath });
  },

  restore(qbkPath: string): Promise<RestoreResult> {
    return invoke<RestoreResult>("restore_backup", { qbkPath });
  },

  /** Rejects with the host's refusal: the page then shows what the host still holds. */
  async setAutoBackupConfig(enabled: boolean, folder: string): Promise<void> {
    await invoke("set_auto_backup_config", { enabled, folder });
  },

  async getAutoBackupConfig(): Promise<AutoBackupConfig | null> {
    const config = await quietly(() => invoke<AutoBackupConfig | null>("get_auto_backup_config"));
    if (!config) return null;
    return { enabled: config.enabled === true, folder: String(config.folder ?? "") };
  },

  /** The note of the last start's restore recovery; the host forgets it once read. */
  async takeRestoreRecovery(): Promise<RestoreRecovery | null> {
    const note = await quietly(() => invoke<RestoreRecovery | null>("take_restore_recovery"));
    if (!note || !RECOVERY_OUTCOMES.includes(note.outcome)) return null;
    return { outcome: note.outcome, message: String(note.message ?? "") };
  },

  /** Both notices, left with the host until `backupNoticesSeen`. */
  async backupNotices(): Promise<BackupNotices | null> {
    const answer = await quietly(() =>
      invoke<{ auto_backup?: Record<string, unknown>; restore_recovery?: RestoreRecovery }>(
        "get_backup_notices",
      ),
    );
    if (!answer) return null;
    const last = answer.auto_backup;
    const note = answer.restore_recovery;
    return {
      autoBackup: last
        ? {
            status: String(last.status) as AutoBackupStatus,
            error: String(last.error ?? ""),
            file: String(last.file ?? ""),
            code: String(last.code ?? "") as AutoBackupFailureCode | "",
          }
        : null,
      restoreRecovery:
        note && RECOVERY_OUTCOMES.includes(note.outcome)
          ? { outcome: note.outcome, message: String(note.message ?? "") }
          : null,
    };
  },

  async backupNoticesSeen(): Promise<void> {
    await quietly(() => invoke("backup_notices_seen"));
  },

  async takeAutoBackupResult(): Promise<AutoBackupResult | null> {
    const result = await quietly(() => invoke<AutoBackupResult | null>("take_auto_backup_result"));
    if (!result) return null;
    return {
      status: result.status,
      error: String(result.error ?? ""),
      file: String(result.file ?? ""),
    };
  },
};
