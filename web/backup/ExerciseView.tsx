import { CircleCheck } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation } from "../i18n/translation";
import { Button, Callout, Field, Input, Spinner } from "../ui";
import { backupApi, routeFailureText, type PrepareAnswer } from "./backupApi";
import { useBackupSettings } from "./backupSettings";
import { confirms, pinReady, restartAfter } from "./confirmFields";
import { ConfirmPinFields } from "./ConfirmPinFields";
import { CarryFields } from "./CarryFields";
import {
  defaultCarry,
  exerciseApi,
  ROLLOVER_CONFIRM_WORD,
  type CarryChoices,
  type Exercise,
  type ExercisePreview,
} from "./exerciseApi";
import { ExerciseHistory } from "./ExerciseHistory";
import { exerciseArchiveName, returnPointName, suggestExerciseName } from "./exerciseNames";
import { Hint, ViewTitle, Working } from "./parts";
import { PreflightNotice } from "./PreflightNotice";
import { backUpInto } from "./snapshotFile";

export const RESTART_AFTER_ROLLOVER_MS = 5_000;
export const RESTART_AFTER_REVIEW_MS = 4_000;

type RunState = "idle" | "running" | "done" | "error";

// Ends a run quietly when the user closes the folder picker without a choice.
const CANCELLED = Symbol("cancelled");

export function ExerciseView({ onBusyChange }: { onBusyChange?: (busy: boolean) => void }) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const settings = useBackupSettings();
  const [preview, setPreview] = useState<ExercisePreview | null>(null);
  const [exercises, setExercises] = useState<Exercise[]>([]);
  const [loading, setLoading] = useState(false);
  const [newName, setNewName] = useState("");
  const [carry, setCarry] = useState<CarryChoices>(defaultCarry);
  const [confirm, setConfirm] = useState("");
  const [pin, setPin] = useState("");
  const [run, setRun] = useState<RunState>("idle");
  const [progress, setProgress] = useState("");
  const [error, setError] = useState("");
  const [reviewing, setReviewing] = useState(false);
  const mounted = useRef(true);

  const canManage = check("settings.exercise.manage");
  const running = run === "running";

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => onBusyChange?.(running), [running, onBusyChange]);

  const load = useCallback(async () => {
    setLoading(true);
    setError("");
    try {
      const [nextPreview, list] = await Promise.all([
        exerciseApi.preview(),
        exerciseApi.listExercises(),
      ]);
      if (!mounted.current) return;
      setPreview(nextPreview);
      setExercises(list);
      setNewName((typed) => typed || suggestExerciseName(nextPreview.activeName));
    } catch (failure) {
      if (mounted.current) setError(routeFailureText(failure, t));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [t]);

  useEffect(() => {
    load();
    exerciseApi.getReviewState().then((state) => {
      if (mounted.current) setReviewing(state?.reviewing === true);
    });
  }, [load]);

  const say = (text: string) => setProgress(text);
  const failureText = (failure: unknown) => routeFailureText(failure, t);

  /** The default backup folder, or one the user picks now (kept as the default). */
  const backupFolder = async (pickingText?: string): Promise<string | typeof CANCELLED> => {
    if (settings.defaultBackupFolder) return settings.defaultBackupFolder;
    if (pickingText) say(pickingText);
    const chosen = await backupApi.pickFolder();
    if (!chosen) return CANCELLED;
    Promise.resolve()
      .then(() => settings.setDefaultBackupFolder(chosen))
      .catch((failure) => console.warn("[Exercise] Could not keep the default folder:", failure));
    return chosen;
  };

  /** Writes the current data into `folder` under the name made from the copy's time. */
  const archiveInto = async (folder: string, nameFor: (prepared: PrepareAnswer) => string) =>
    (await backUpInto(folder, nameFor, t)).path;

  const rollover = async (typedPin: string) => {
    if (!preview) return;
    const folder = await backupFolder(
      t("settings.backup.progress_choose_folder", "Choose a folder…"),
    );
    if (folder === CANCELLED) {
      setRun("idle");
      setProgress("");
      return;
    }
    say(t("settings.exercise.progress_archiving", "Archiving the current exercise…"));
    const archiveFile = await archiveInto(folder, (p) =>
      exerciseArchiveName(preview.activeName, p.createdAt),
    );
    // A file that does not read back must never become the only copy of the closed year.
    await backupApi.validate(archiveFile);
    say(t("settings.exercise.progress_rolling", "Starting the new exercise…"));
    await exerciseApi.rollover({
      newName: newName.trim(),
      carry,
      archiveFile,
      pin: typedPin,
      expectedActiveExerciseId: preview.activeId,
    });
    setRun("done");
    setProgress(t("settings.exercise.done", "New exercise started. Restarting…"));
    restartAfter(RESTART_AFTER_ROLLOVER_MS);
  };

  const start = async (resolveFirst: boolean) => {
    const typedPin = pin.trim();
    setRun("running");
    setError("");
    setProgress("");
    try {
      if (resolveFirst) {
        say(
          t("settings.exercise.progress_resolving", "Completing open orders & closing sessions…"),
        );
        await exerciseApi.resolveBlockers(typedPin);
      }
      await rollover(typedPin);
    } catch (failure) {
      setError(failureText(failure));
      setRun("error");
    } finally {
      setPin("");
    }
  };

  const openForReview = async (exercise: Exercise) => {
    setRun("running");
    setError("");
    setProgress("");
    try {
      const folder = await backupFolder();
      if (folder === CANCELLED) {
        setRun("idle");
        return;
      }
      say(t("settings.exercise.progress_return_point", "Saving a return point…"));
      const returnPoint = await archiveInto(folder, (p) => returnPointName(p.createdAt));
      // Asked before the review is recorded, so that a refusal leaves no review behind.
      await exerciseApi.reviewStart();
      await exerciseApi.setReviewState(true, exercise.name, returnPoint);
      say(t("settings.exercise.progress_opening", "Opening the archived exercise…"));
      try {
        await backupApi.restore(exercise.archiveFile);
      } catch (failure) {
        // The host has dropped the review: the live data was never replaced.
        setError(
          `${t(
            "settings.exercise.review_not_opened",
            "The archived exercise could not be opened. The current data stays in use and sales go on:",
          )} ${failureText(failure)}`,
        );
        setRun("error");
        return;
      }
      setRun("done");
      restartAfter(RESTART_AFTER_REVIEW_MS);
    } catch (failure) {
      setError(failureText(failure));
      setRun("error");
    }
  };

  const complete =
    !!preview &&
    newName.trim() !== "" &&
    confirms(confirm, ROLLOVER_CONFIRM_WORD) &&
    pinReady(pin) &&
    !running;
  const blocked = preview ? !preview.preflight?.ok : false;
  const total = typeof preview?.total === "number" ? preview.total : 0;

  return (
    <div className="flex flex-col gap-3" data-testid="exercise-view">
      <ViewTitle>{t("settings.exercise.new_title", "New Exercise…")}</ViewTitle>
      <Hint>
        {t(
          "settings.exercise.new_desc",
          "Archive the current exercise (kept read-only) and open a new one. Choose what carries forward; operational data resets. A full archive is saved first.",
        )}
      </Hint>
      {loading && <Working>{t("common.loading", "Loading...")}</Working>}
      {preview && blocked && <PreflightNotice preview={preview} />}
      <div className="flex flex-col gap-1 text-sm">
        <span className="text-muted-foreground">
          {t("settings.exercise.closing_label", "Closing exercise")}
        </span>
        <strong className="text-base font-semibold" data-testid="exercise-closing">
          {preview?.activeName || "—"}
        </strong>
      </div>
      <Field
        label={t("settings.exercise.new_name_label", "New exercise name")}
        className="max-w-md"
      >
        <Input
          placeholder="2026"
          value={newName}
          disabled={running}
          onChange={(e) => setNewName(e.target.value)}
          data-testid="exercise-new-name"
        />
      </Field>
      <CarryFields carry={carry} disabled={running} onChange={setCarry} />
      <Hint data-testid="exercise-reset-note">
        {t(
          "settings.exercise.reset_note",
          "{{total}} operational records (orders, payments, cash & stock movements, expenses, reports, loyalty & supplier ledgers…) will be reset. Everything is captured in the archive first.",
          { total: total.toLocaleString() },
        )}
      </Hint>
      <ConfirmPinFields
        confirmLabel={t("settings.exercise.confirm_label", "Type 'NEW EXERCISE' to confirm")}
        pinLabel={t("settings.exercise.pin_label", "Security PIN")}
        word={ROLLOVER_CONFIRM_WORD}
        confirm={confirm}
        pin={pin}
        disabled={running}
        onConfirm={setConfirm}
        onPin={setPin}
        testId="exercise"
      />
      {blocked ? (
        <>
          <Button
            className="self-start bg-warning text-warning-foreground hover:bg-warning/90"
            disabled={!complete || reviewing}
            onClick={() => start(true)}
            data-testid="exercise-complete-close"
          >
            {t("settings.exercise.complete_close_btn", "Complete & Close All")}
          </Button>
          {!complete && !running && (
            <Hint>
              {t(
                "settings.exercise.resolve_hint",
                "Enter the new name, confirmation, and PIN above to enable.",
              )}
            </Hint>
          )}
        </>
      ) : (
        <Button
          className="self-start"
          disabled={!complete || !canManage || reviewing}
          onClick={() => start(false)}
          data-testid="exercise-run"
        >
          {t("settings.exercise.run_btn", "Archive & Start New Exercise")}
        </Button>
      )}
      {running && (
        <Callout className="flex-row items-center" data-testid="exercise-progress">
          <Spinner size="sm" /> {progress}
        </Callout>
      )}
      {run === "done" && (
        <Callout tone="success" className="flex-row items-center" data-testid="exercise-done">
          <CircleCheck className="size-4 text-success" aria-hidden="true" /> {progress}
        </Callout>
      )}
      {error && (
        <Callout tone="destructive" data-testid="exercise-error">
          {error}
        </Callout>
      )}
      <ExerciseHistory
        exercises={exercises}
        loading={loading}
        reviewDisabled={running || reviewing}
        onRefresh={load}
        onReview={openForReview}
      />
    </div>
  );
}
