import { Lock, RefreshCw, ShieldAlert } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { backupApi, backupFileName, type PrepareAnswer } from "../../backup/backupApi";
import { useBackupSettings } from "../../backup/backupSettings";
import { wrapSnapshot } from "../../backup/snapshotFile";
import { isDesktopHost } from "../../shell/bridge";
import { useFormatters } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { pb } from "../../shell/pb";
import { toastError } from "../../shell/providers/toast";
import { sqlStorageService } from "../../shell/sqlStorage";
import { messageOf } from "../../shell/errorMessage";
import {
  Button,
  Callout,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Checkbox,
  ConfirmDialog,
  Field,
  Input,
  Switch,
  cn,
} from "../../ui";
import {
  ALL_CATEGORY_KEYS,
  CLEAR_CATEGORIES,
  CLEAR_PRESETS,
  CONFIRM_WORD,
  PRESERVED,
  choosePreset,
  clearErrorText,
  executeBody,
  isReady,
  isSensitive,
  pinText,
  selectedTotal,
  toggleCategory,
  type ClearSelection,
} from "../clearDb/clearDbPlan";
import { SectionFrame } from "./SectionFrame";

export const RELOAD_AFTER_MS = 4000;
const LOCAL_SETTINGS_KEY = "quenzo_local_settings";

type Phase = "idle" | "executing" | "done" | "error";
interface ClearResult {
  total: number;
  backupName?: string;
  backup?: PrepareAnswer;
}
/** The backup file the restore screen takes, or why none was written. */
type BackupOutcome = { file: string } | { reason: string } | null;

const post = <T,>(path: string, body: unknown) =>
  pb.send<T>(path, { method: "POST", body, requestKey: null });

export default function ClearDatabaseSection() {
  const { t } = useTranslation();
  const { formatNumber } = useFormatters();
  const [counts, setCounts] = useState<Record<string, number>>({});
  const [loading, setLoading] = useState(true);
  const [selection, setSelection] = useState<ClearSelection>({ categories: [], preset: null });
  const [backup, setBackup] = useState(true);
  const [confirm, setConfirm] = useState("");
  const [pin, setPin] = useState("");
  const [phase, setPhase] = useState<Phase>("idle");
  const [progress, setProgress] = useState("");
  const [result, setResult] = useState<ClearResult | null>(null);
  const [backupOutcome, setBackupOutcome] = useState<BackupOutcome>(null);
  const [errorText, setErrorText] = useState("");
  const [dialogOpen, setDialogOpen] = useState(false);
  const backupSettings = useBackupSettings();

  /**
   * In the desktop host the server's snapshot becomes a backup file in the default folder (asked
   * for, and kept, when none is set), restorable from the backup screen. The snapshot itself is
   * never named: the restore screen cannot take it and later backups prune it.
   */
  const backupFile = async (snapshot: PrepareAnswer | undefined): Promise<BackupOutcome> => {
    if (!snapshot) return null;
    if (!isDesktopHost)
      return {
        reason: t(
          "settings.clear_db_backup_only_desktop",
          "backup files are written only by the Quenzo program on the server terminal",
        ),
      };
    try {
      let folder = backupSettings.defaultBackupFolder;
      if (!folder) {
        folder = (await backupApi.pickFolder()) ?? "";
        if (folder)
          void Promise.resolve(backupSettings.setDefaultBackupFolder(folder)).catch(() => {});
      }
      if (!folder)
        return {
          reason: t("settings.clear_db_backup_no_folder", "no backup folder was chosen"),
        };
      return { file: await wrapSnapshot(snapshot, folder, backupFileName(snapshot.createdAt)) };
    } catch (error) {
      console.warn("[ClearDatabase] Could not write the backup file:", error);
      return { reason: messageOf(error) };
    }
  };

  const sensitive = isSensitive(selection);
  const total = selectedTotal(counts, selection.categories);
  const ready = isReady(selection, confirm, pin, phase);
  const label = (key: string) =>
    t(`settings.clear_db_cat_${key}`, CLEAR_CATEGORIES.find((c) => c.key === key)?.label ?? key);
  const deletes = (key: string) =>
    t(`settings.clear_db_cat_${key}_desc`, CLEAR_CATEGORIES.find((c) => c.key === key)?.deletes);

  const loadCounts = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await post<{ counts: Record<string, number> }>("/api/admin/clear-db/preview", {
        categories: ALL_CATEGORY_KEYS,
      });
      setCounts(answer.counts ?? {});
    } catch (error) {
      toastError(
        t("settings.clear_db_counts_failed", "Could not load record counts"),
        messageOf(error),
      );
    } finally {
      setLoading(false);
    }
  }, [t]);

  useEffect(() => {
    void loadCounts();
  }, [loadCounts]);

  const run = async () => {
    setDialogOpen(false);
    setPhase("executing");
    setErrorText("");
    setResult(null);
    setProgress(
      backup
        ? t("settings.clear_db_progress_backup", "Creating backup…")
        : t("settings.clear_db_progress_clear", "Clearing selected data…"),
    );
    try {
      const answer = await post<ClearResult>(
        "/api/admin/clear-db/execute",
        executeBody(selection, backup, pin),
      );
      if (selection.preset === "factory_reset")
        await sqlStorageService.removeItem(LOCAL_SETTINGS_KEY).catch(() => {});
      setBackupOutcome(await backupFile(answer.backup));
      setResult(answer);
      setPhase("done");
      window.setTimeout(() => window.location.reload(), RELOAD_AFTER_MS);
    } catch (error) {
      setErrorText(clearErrorText(error, t));
      setPhase("error");
    } finally {
      setPin("");
    }
  };

  const busy = phase === "executing";
  return (
    <SectionFrame
      title={t("settings.clear_db_title", "Clear Database")}
      description={t(
        "settings.clear_db_desc2",
        "Selectively erase data with a backup, a preview of what will be deleted, and full audit logging.",
      )}
    >
      <Callout tone="destructive">
        {t(
          "settings.clear_db_warning2",
          "Deletion is permanent. Everything runs in a single transaction (all-or-nothing) and is recorded in the audit log. Keep 'Backup before clear' on so you can restore if needed.",
        )}
      </Callout>

      <div>
        <div className="mb-2 text-sm font-medium">
          {t("settings.clear_db_presets", "Quick presets")}
        </div>
        <div className="grid gap-3 md:grid-cols-3">
          {CLEAR_PRESETS.map((p) => (
            <button
              key={p.key}
              type="button"
              data-testid={`clear-preset-${p.key}`}
              aria-pressed={selection.preset === p.key}
              disabled={busy}
              onClick={() => setSelection(choosePreset(p.key))}
              className={cn(
                "rounded-xl border p-3 text-start transition-colors",
                p.tone === "destructive"
                  ? "border-destructive/40 bg-destructive-soft"
                  : "border-warning/40 bg-warning-soft",
                selection.preset === p.key && "ring-2 ring-ring",
              )}
            >
              <div className="flex items-center gap-2 font-medium">
                {p.key === "factory_reset" ? <ShieldAlert className="h-4 w-4" /> : null}
                {t(`settings.clear_db_preset_${p.key}`, p.label)}
              </div>
              <div className="text-xs text-muted-foreground">
                {t(`settings.clear_db_preset_${p.key}_desc`, p.description)}
              </div>
            </button>
          ))}
        </div>
      </div>

      <Card>
        <CardHeader className="flex flex-row items-center justify-between gap-3">
          <CardTitle>{t("settings.clear_db_select_items", "Select what to clear:")}</CardTitle>
          <div className="flex gap-2">
            {selection.categories.length > 0 ? (
              <Button
                variant="ghost"
                size="sm"
                onClick={() => setSelection({ categories: [], preset: null })}
              >
                {t("settings.clear_db_deselect", "Clear selection")}
              </Button>
            ) : null}
            <Button
              variant="outline"
              size="sm"
              disabled={loading}
              onClick={() => void loadCounts()}
            >
              <RefreshCw className={cn("h-4 w-4", loading && "animate-spin")} />
              {t("common.refresh", "Refresh")}
            </Button>
          </div>
        </CardHeader>
        <CardContent className="flex flex-col gap-2">
          <div className="grid gap-2 md:grid-cols-2">
            {CLEAR_CATEGORIES.map((c) => (
              <div
                key={c.key}
                className="flex items-center justify-between gap-3 rounded-lg border px-3 py-2"
                data-testid={`clear-category-${c.key}`}
              >
                <Checkbox
                  checked={selection.categories.includes(c.key)}
                  disabled={busy}
                  onCheckedChange={() => setSelection((s) => toggleCategory(s, c.key))}
                  label={
                    <span className="flex flex-col">
                      <span className="inline-flex items-center gap-1">
                        {label(c.key)}
                        {c.sensitive ? <Lock className="h-3 w-3 text-muted-foreground" /> : null}
                      </span>
                      <span className="text-xs font-normal text-muted-foreground">
                        {deletes(c.key)}
                      </span>
                    </span>
                  }
                />
                <span className="text-sm tabular-nums text-muted-foreground">
                  {loading ? "…" : formatNumber(Number(counts[c.key]) || 0)}
                </span>
              </div>
            ))}
          </div>
          <p className="text-xs text-muted-foreground">
            {t("settings.clear_db_preserved", "Always preserved:")} {PRESERVED}.
          </p>
        </CardContent>
      </Card>

      <Card>
        <CardContent className="flex flex-col gap-3 pt-5">
          <div className="flex items-center justify-between gap-4">
            <div>
              <div className="text-sm font-medium">
                {t("settings.clear_db_backup", "Backup before clear")}
              </div>
              <div className="text-xs text-muted-foreground">
                {t(
                  "settings.clear_db_backup_desc",
                  "Save a full database backup first so you can restore. Recommended.",
                )}
              </div>
            </div>
            <Switch
              checked={backup}
              disabled={busy}
              onCheckedChange={setBackup}
              aria-label={t("settings.clear_db_backup", "Backup before clear")}
            />
          </div>
          <div className="flex items-center justify-between text-sm">
            <span>{t("settings.clear_db_preview_total", "Records to be deleted")}</span>
            <span className="font-semibold tabular-nums" data-testid="clear-total">
              {formatNumber(total)}
            </span>
          </div>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>{t("settings.clear_db_confirm", "Confirm")}</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <Field label={t("settings.clear_db_confirm_text_label", "Type 'CLEAR' to confirm:")}>
            <Input
              value={confirm}
              placeholder={CONFIRM_WORD}
              className="uppercase"
              disabled={busy}
              data-testid="clear-confirm"
              onChange={(e) => setConfirm(e.target.value)}
            />
          </Field>
          {sensitive ? (
            <Field label={t("settings.clear_db_pin_label", "Security PIN (sensitive data)")}>
              <Input
                type="password"
                inputMode="numeric"
                value={pin}
                placeholder="••••"
                disabled={busy}
                data-testid="clear-pin"
                onChange={(e) => setPin(pinText(e.target.value))}
              />
            </Field>
          ) : null}
        </CardContent>
      </Card>

      {phase === "executing" ? (
        <Callout role="status">{progress}</Callout>
      ) : phase === "done" && result ? (
        <Callout tone="success" role="status" data-testid="clear-done">
          <div className="font-medium">{t("settings.clear_db_done", "Cleared successfully")}</div>
          <div>
            {t("settings.clear_db_done_total", "{{total}} records deleted.", {
              total: formatNumber(result.total),
            })}
          </div>
          {backupOutcome && "file" in backupOutcome ? (
            <div data-testid="clear-backup">
              {t("settings.clear_db_backup_saved", "Backup saved:")} {backupOutcome.file}
            </div>
          ) : backupOutcome ? (
            <div data-testid="clear-backup">
              {t(
                "settings.clear_db_backup_not_written",
                "No backup file was written: {{reason}}.",
                {
                  reason: backupOutcome.reason,
                },
              )}
            </div>
          ) : null}
          <div>{t("settings.clear_db_reloading", "Reloading…")}</div>
        </Callout>
      ) : phase === "error" ? (
        <Callout tone="destructive" role="alert" data-testid="clear-error">
          {errorText}
        </Callout>
      ) : null}

      <Button
        variant="destructive"
        disabled={!ready}
        data-testid="clear-submit"
        onClick={() => setDialogOpen(true)}
      >
        {t("settings.clear_db_btn_submit2", "Review & Clear Selected Data")}
      </Button>

      <ConfirmDialog
        open={dialogOpen}
        onOpenChange={(open) => !busy && setDialogOpen(open)}
        title={t("settings.clear_db_confirm_title", "Confirm deletion")}
        description={t(
          "settings.clear_db_confirm_body",
          "You are about to permanently delete {{total}} records across {{count}} categories. This cannot be undone.",
          { total: formatNumber(total), count: String(selection.categories.length) },
        )}
        confirmLabel={t("settings.clear_db_confirm_yes", "Yes, delete")}
        destructive
        data-testid="clear-dialog"
        onConfirm={() => {
          void run();
        }}
      >
        <ul className="max-h-48 overflow-y-auto text-sm">
          {selection.categories.map((key) => (
            <li key={key} className="flex justify-between gap-3 py-0.5">
              <span className="flex flex-col">
                <span>{label(key)}</span>
                <span className="text-xs text-muted-foreground">{deletes(key)}</span>
              </span>
              <span className="tabular-nums">{formatNumber(Number(counts[key]) || 0)}</span>
            </li>
          ))}
        </ul>
        <p className="mt-2 text-sm text-muted-foreground">
          {backup
            ? t("settings.clear_db_will_backup", "A backup will be created first.")
            : t("settings.clear_db_no_backup", "No backup will be taken.")}
        </p>
      </ConfirmDialog>
    </SectionFrame>
  );
}
