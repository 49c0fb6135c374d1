import { Eye, LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "../shell/i18n";
import { backupApi, isDesktopHost } from "./backupApi";
import { restartAfter } from "./confirmFields";
import { exerciseApi, type ReviewState } from "./exerciseApi";
import "./backup.css";

export const RESTART_AFTER_RETURN_MS = 3_000;

/** The strip across every screen while an archived exercise is open in place of the live data. */
export function ReviewModeBanner() {
  const { t } = useTranslation();
  const [state, setState] = useState<ReviewState | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!isDesktopHost) return;
    let live = true;
    exerciseApi.getReviewState().then((answer) => {
      if (live && answer?.reviewing) setState(answer);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!state) return null;

  const returnToCurrent = async () => {
    setBusy(true);
    try {
      if (state.return_qbk_path) await backupApi.restore(state.return_qbk_path);
      await exerciseApi.clearReviewState();
      restartAfter(RESTART_AFTER_RETURN_MS);
    } catch (error) {
      console.warn("[Review] Return to the current data failed:", error);
      setBusy(false);
    }
  };

  return (
    <div className="bk-review-banner" role="status" data-testid="review-banner">
      <Eye size={16} aria-hidden />
      <span>
        {t(
          "settings.exercise.reviewing_banner",
          'Reviewing archived exercise "{{name}}" (read-only)',
          { name: state.exercise_name },
        )}
      </span>
      <button type="button" disabled={busy} onClick={returnToCurrent} data-testid="review-return">
        {busy && <LoaderCircle size={14} className="bk-spin" aria-hidden />}
        {t("settings.exercise.return_current", "Return to current")}
      </button>
    </div>
  );
}

/** The root layout mounts the banner under this name. */
export const ReviewBanner = ReviewModeBanner;
