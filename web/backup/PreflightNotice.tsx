import { TriangleAlert } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { Callout } from "../ui";
import type { ExercisePreview } from "./exerciseApi";

/** Open orders or cash sessions stand in the way; "Complete & Close All" can settle them. */
export function PreflightNotice({ preview }: { preview: ExercisePreview }) {
  const { t } = useTranslation();
  return (
    <Callout tone="destructive" data-testid="exercise-preflight">
      <strong className="flex items-center gap-2 font-semibold">
        <TriangleAlert className="size-4" aria-hidden="true" />
        {t("settings.exercise.preflight_title", "Close open activity first")}
      </strong>
      <p>
        {t(
          "settings.exercise.preflight_desc",
          "There are {{held}} open order(s) and {{sessions}} open cash session(s). Close them before starting a new exercise.",
          {
            held: preview.preflight?.heldOrders ?? 0,
            sessions: preview.preflight?.openSessions ?? 0,
          },
        )}
      </p>
      <p>
        {t(
          "settings.exercise.preflight_action_hint",
          "Use “Complete & Close All” below to complete every open order and close every open session automatically, then start the new exercise.",
        )}
      </p>
    </Callout>
  );
}
