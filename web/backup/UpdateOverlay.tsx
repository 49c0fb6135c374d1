import { CircleAlert, Database, Download, RefreshCw, Sparkles } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { invoke, relaunch } from "../shell/bridge";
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
import "./backup.css";

export type UpdaterState =
  "idle" | "checking" | "available" | "backing_up" | "downloading" | "ready" | "error";

export const RETRY_SECONDS = 5;

const errorMessage = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

/**
 * Looks for a newer version once per start. A published update is mandatory: the overlay
 * replaces every screen while the data is copied and the update is installed, and failures
 * retry on their own until an attempt succeeds or the feed no longer offers one.
 */
export function AppUpdater({ children }: { children?: ReactNode }) {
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
      fail("Database backup failed. Update aborted to protect data.");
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
      fail(errorMessage(failure, "Update failed"));
    }
  }, [fail]);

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
          fail(errorMessage(failure, "Network connection failed during update retry."));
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
    [fail, install],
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
  const icon = {
    checking: <RefreshCw size={40} className="bk-spin" aria-hidden />,
    available: <Sparkles size={40} aria-hidden />,
    backing_up: <Database size={40} aria-hidden />,
    downloading: <Download size={40} className="bk-bounce" aria-hidden />,
    ready: <RefreshCw size={40} className="bk-spin bk-green" aria-hidden />,
    error: <CircleAlert size={40} className="bk-red" aria-hidden />,
  }[state];
  const size = sizeLine(progress);
  return (
    <div className="bk-update-layer" data-testid="update-overlay" data-state={state}>
      <div className="bk-update-card">
        {icon}
        <h2>Quenzo POS Update</h2>
        {state === "checking" && <p>Checking for updates to keep your system secure...</p>}
        {state === "available" && (
          <>
            <p>A newer version is required to access Quenzo POS.</p>
            {currentVersion && newVersion && (
              <p className="bk-muted">
                v{currentVersion} → v{newVersion}
              </p>
            )}
          </>
        )}
        {state === "backing_up" && (
          <>
            <p>Backing up database...</p>
            <p className="bk-muted">
              Securing local sales and configuration before installing the update.
            </p>
          </>
        )}
        {state === "downloading" && (
          <>
            <p>Downloading and installing new update...</p>
            <div className="bk-bar">
              <div className="bk-bar-fill" style={{ width: `${progress.percent}%` }} />
            </div>
            <p data-testid="update-percent">{progress.percent}%</p>
            {size && (
              <p className="bk-muted" data-testid="update-size">
                {size}
              </p>
            )}
          </>
        )}
        {state === "ready" && (
          <>
            <p>Update successfully downloaded!</p>
            <p className="bk-muted">Click below to relaunch Quenzo POS and apply the update.</p>
            <button
              type="button"
              className="bk-primary"
              onClick={() => relaunch().catch((e) => console.error("Relaunch failed:", e))}
              data-testid="update-relaunch"
            >
              Relaunch Quenzo POS
            </button>
          </>
        )}
        {state === "error" && (
          <>
            <div className="bk-update-error" data-testid="update-error">
              {errorText || "An unexpected error occurred during update."}
            </div>
            <p className="bk-muted" data-testid="update-countdown">
              Retrying in {countdown} seconds...
            </p>
            <button
              type="button"
              className="bk-primary"
              onClick={onRetry}
              data-testid="update-retry"
            >
              Retry Now
            </button>
          </>
        )}
        <p className="bk-update-footer">
          <span className="bk-pulse" aria-hidden /> Strict Update Policy Engaged
        </p>
      </div>
    </div>
  );
}
