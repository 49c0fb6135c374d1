import { CircleAlert, Database, Download, RefreshCw, Sparkles } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { invoke, relaunch } from "../shell/bridge";
import { messageOf } from "../shell/errorMessage";
import { hostText, readHostText } from "../shell/hostText";
import { useTranslation } from "../i18n/translation";
import { isDesktopHost } from "./backupApi";
import {
  checkForUpdate,
  downloadAndInstall,
  nextProgress,
  NO_PROGRESS,
  sizeLine,
  type DownloadProgress,
  type UpdateOffer,
} from "./updater";
import { Button, Callout, Card, Progress } from "../ui";
import { Hint } from "./parts";

export type UpdaterState =
  "idle" | "checking" | "available" | "backing_up" | "downloading" | "ready" | "error";

export const RETRY_SECONDS = 5;

/**
 * Looks for a newer version once per start. A published update is mandatory: the overlay
 * replaces every screen while the data is copied and the update is installed, and failures
 * retry on their own until an attempt succeeds or the feed no longer offers one.
 */
export function AppUpdater({ children }: { children?: ReactNode }) {
  const { t } = useTranslation();
  // A host failure with a code reads in the reader's language; one without keeps its own
  // message, and a bare one reads as `fallback`.
  const failureText = useCallback(
    (failure: unknown, fallback: string) =>
      readHostText(messageOf(failure)).code
        ? hostText(failure, t)
        : failure instanceof Error && failure.message
          ? failure.message
          : fallback,
    [t],
  );
  const [state, setState] = useState<UpdaterState>("idle");
  const [newVersion, setNewVersion] = useState<string | null>(null);
  const [currentVersion, setCurrentVersion] = useState<string | null>(null);
  const [progress, setProgress] = useState<DownloadProgress>(NO_PROGRESS);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [countdown, setCountdown] = useState(RETRY_SECONDS);
  const [mounted, setMounted] = useState(false);
  const updateFound = useRef(false);
  const offer = useRef<UpdateOffer | null>(null);
  const live = useRef(true);
  const countdownLeft = useRef(RETRY_SECONDS);

  const fail = useCallback((text: string) => {
    if (!live.current) return;
    setErrorText(text);
    countdownLeft.current = RETRY_SECONDS;
    setCountdown(RETRY_SECONDS);
    setState("error");
  }, []);

  const install = useCallback(async () => {
    setState("backing_up");
    try {
      await invoke<string>("backup_databases");
    } catch (failure) {
      console.error("Failed to backup databases:", failure);
      fail(
        t(
          "settings.update.backup_failed",
          "Database backup failed. Update aborted to protect data.",
        ),
      );
      return;
    }
    if (!live.current) return;
    setProgress(NO_PROGRESS);
    setState("downloading");
    try {
      let update = offer.current;
      if (!update) {
        update = await checkForUpdate();
        if (!update) {
          if (live.current) setState("idle");
          return;
        }
        offer.current = update;
      }
      let seen = NO_PROGRESS;
      await downloadAndInstall(update, (event) => {
        seen = nextProgress(seen, event);
        if (!live.current) return;
        setProgress(seen);
        if (seen.finished) setState("ready");
      });
      if (live.current) setState("ready");
    } catch (failure) {
      console.error("Update failed:", failure);
      fail(failureText(failure, t("settings.update.failed", "Update failed")));
    }
  }, [fail, failureText, t]);

  const check = useCallback(
    async (silent: boolean) => {
      if (!silent) setState("checking");
      setErrorText(null);
      let update: UpdateOffer | null;
      try {
        update = await checkForUpdate();
      } catch (failure) {
        console.warn("Update check failed:", failure);
        if (updateFound.current) {
          fail(
            failureText(
              failure,
              t("settings.update.network_failed", "Network connection failed during update retry."),
            ),
          );
        } else if (live.current) {
          setState("idle");
        }
        return;
      }
      if (!live.current) return;
      if (!update) {
        setState("idle");
        return;
      }
      updateFound.current = true;
      offer.current = update;
      setNewVersion(update.version);
      setState("available");
      await install();
    },
    [fail, failureText, install, t],
  );

  useEffect(() => {
    live.current = true;
    setMounted(true);
    if (isDesktopHost) {
      invoke<string>("get_app_version")
        .then((version) => live.current && setCurrentVersion(version))
        .catch((failure) => console.warn("Failed to fetch app version:", failure));
      check(true);
    }
    return () => {
      live.current = false;
    };
  }, [check]);

  useEffect(() => {
    if (state !== "error") return;
    const timer = setInterval(() => {
      const next = countdownLeft.current - 1;
      if (next < 1) {
        countdownLeft.current = RETRY_SECONDS;
        setCountdown(RETRY_SECONDS);
        check(false);
      } else {
        countdownLeft.current = next;
        setCountdown(next);
      }
    }, 1000);
    return () => clearInterval(timer);
  }, [state, check]);

  if (!mounted || !isDesktopHost || state === "idle") return <>{children}</>;

  return (
    <UpdateCard
      state={state}
      currentVersion={currentVersion}
      newVersion={newVersion}
      progress={progress}
      errorText={errorText}
      countdown={countdown}
      onRetry={() => check(false)}
    />
  );
}

/** The root layout mounts the updater under this name. */
export const UpdateOverlay = AppUpdater;

function UpdateCard({
  state,
  currentVersion,
  newVersion,
  progress,
  errorText,
  countdown,
  onRetry,
}: {
  state: Exclude<UpdaterState, "idle">;
  currentVersion: string | null;
  newVersion: string | null;
  progress: DownloadProgress;
  errorText: string | null;
  countdown: number;
  onRetry: () => void;
}) {
  const { t } = useTranslation();
  const icon = {
    checking: <RefreshCw className="size-10 animate-spin" aria-hidden="true" />,
    available: <Sparkles className="size-10 text-brand" aria-hidden="true" />,
    backing_up: <Database className="size-10" aria-hidden="true" />,
    downloading: <Download className="size-10 animate-bounce" aria-hidden="true" />,
    ready: <RefreshCw className="size-10 animate-spin text-success" aria-hidden="true" />,
    error: <CircleAlert className="size-10 text-destructive" aria-hidden="true" />,
  }[state];
  const size = sizeLine(progress);
  return (
    <div
      className="fixed inset-0 z-overlay flex items-center justify-center bg-foreground/80 p-4 backdrop-blur-md"
      data-testid="update-overlay"
      data-state={state}
    >
      <Card className="flex w-full max-w-md flex-col items-center gap-3 p-8 text-center shadow-lg">
        {icon}
        <h2 className="text-xl font-semibold">{t("settings.update.title", "Quenzo POS Update")}</h2>
        {state === "checking" && (
          <p>
            {t("settings.update.checking", "Checking for updates to keep your system secure...")}
          </p>
        )}
        {state === "available" && (
          <>
            <p>
              {t("settings.update.required", "A newer version is required to access Quenzo POS.")}
            </p>
            {currentVersion && newVersion && (
              <Hint dir="ltr">
                v{currentVersion} → v{newVersion}
              </Hint>
            )}
          </>
        )}
        {state === "backing_up" && (
          <>
            <p>{t("settings.update.backing_up", "Backing up database...")}</p>
            <Hint>
              {t(
                "settings.update.backing_up_hint",
                "Securing local sales and configuration before installing the update.",
              )}
            </Hint>
          </>
        )}
        {state === "downloading" && (
          <>
            <p>{t("settings.update.downloading", "Downloading and installing new update...")}</p>
            <Progress value={progress.percent} />
            <p className="font-medium" data-testid="update-percent">
              {progress.percent}%
            </p>
            {size && <Hint data-testid="update-size">{size}</Hint>}
          </>
        )}
        {state === "ready" && (
          <>
            <p>{t("settings.update.ready", "Update successfully downloaded!")}</p>
            <Hint>
              {t(
                "settings.update.ready_hint",
                "Click below to relaunch Quenzo POS and apply the update.",
              )}
            </Hint>
            <Button
              onClick={() => relaunch().catch((e) => console.error("Relaunch failed:", e))}
              data-testid="update-relaunch"
            >
              {t("settings.update.relaunch", "Relaunch Quenzo POS")}
            </Button>
          </>
        )}
        {state === "error" && (
          <>
            <Callout
              tone="destructive"
              className="max-h-24 w-full overflow-y-auto text-start"
              data-testid="update-error"
            >
              {errorText ||
                t("settings.update.unexpected", "An unexpected error occurred during update.")}
            </Callout>
            <Hint data-testid="update-countdown">
              {t("settings.update.retrying", "Retrying in {{seconds}} seconds...", {
                seconds: countdown,
              })}
            </Hint>
            <Button onClick={onRetry} data-testid="update-retry">
              {t("settings.update.retry_now", "Retry Now")}
            </Button>
          </>
        )}
        <p className="flex items-center gap-2 text-xs text-muted-foreground">
          <span className="size-2 animate-pulse rounded-full bg-success" aria-hidden="true" />{" "}
          {t("settings.update.policy", "Strict Update Policy Engaged")}
        </p>
      </Card>
    </div>
  );
}
