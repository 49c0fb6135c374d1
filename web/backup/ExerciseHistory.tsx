import { Eye, RefreshCw } from "lucide-react";
import { useTranslation } from "../i18n/translation";
import { Badge, Button, cn } from "../ui";
import type { Exercise } from "./exerciseApi";
import { formatStamp } from "./ManifestSummary";
import { Hint } from "./parts";

/** The exercises so far, newest first; an archived one with its archive can be opened for review. */
export function ExerciseHistory({
  exercises,
  loading,
  reviewDisabled,
  onRefresh,
  onReview,
}: {
  exercises: Exercise[];
  loading: boolean;
  reviewDisabled: boolean;
  onRefresh: () => void;
  onReview: (exercise: Exercise) => void;
}) {
  const { t } = useTranslation();
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-3">
        <h3 className="text-base font-semibold">
          {t("settings.exercise.history_title", "Exercises")}
        </h3>
        <Button
          variant="outline"
          size="sm"
          disabled={loading}
          onClick={onRefresh}
          data-testid="exercise-refresh"
        >
          <RefreshCw className={cn("size-3.5", loading && "animate-spin")} aria-hidden="true" />
          {t("common.refresh", "Refresh")}
        </Button>
      </div>
      {exercises.length === 0 ? (
        <Hint>{t("settings.exercise.history_empty", "No exercises yet.")}</Hint>
      ) : (
        <ul className="flex flex-col gap-2" data-testid="exercise-history">
          {exercises.map((exercise) => {
            const active = exercise.status === "active";
            return (
              <li
                key={exercise.id}
                className="flex flex-wrap items-center gap-3 rounded-lg border bg-card px-3 py-2"
                data-testid={`exercise-row-${exercise.id}`}
              >
                <strong className="font-semibold">{exercise.name || "—"}</strong>
                <Badge variant={active ? "success" : "secondary"}>
                  {active
                    ? t("settings.exercise.status_active", "Active")
                    : t("settings.exercise.status_archived", "Archived")}
                </Badge>
                <span className="text-sm text-muted-foreground">
                  {formatStamp(exercise.closedAt || exercise.openedAt)}
                </span>
                {!active && exercise.archiveFile && (
                  <Button
                    variant="outline"
                    size="sm"
                    className="ms-auto"
                    disabled={reviewDisabled}
                    onClick={() => onReview(exercise)}
                    data-testid={`exercise-review-${exercise.id}`}
                  >
                    <Eye className="size-3.5" aria-hidden="true" />
                    {t("settings.exercise.review_btn", "Restore to review")}
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
