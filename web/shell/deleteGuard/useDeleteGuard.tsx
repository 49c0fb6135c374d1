import { type ReactElement, useCallback, useMemo, useRef, useState } from "react";
import { messageOf } from "../errorMessage";
import { useTranslation } from "../../i18n/translation";
import { toast, toastError } from "../providers/toast";
import { DeleteGuardDialog } from "./DeleteGuardDialog";
import type { DeleteGuardState } from "./deleteGuardState";
import { parseRIError } from "./parseRIError";

export type { DeleteGuardState } from "./deleteGuardState";

/** One delete as a page asks for it. */
export interface DeleteAction {
  remove: () => unknown;
  /** The alternative offered when the record is still in use. */
  deactivate?: () => unknown;
  onDeleted?: () => void;
}

export interface DeleteGuard {
  /** Runs the delete; true when the record was deleted. */
  attempt: (action: DeleteAction) => Promise<boolean>;
  /** The guard's dialog, placed once in the calling page. */
  dialog: ReactElement;
  /** What the dialog draws, for tests. */
  guard: DeleteGuardState;
}

export function useDeleteGuard(): DeleteGuard {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [message, setMessage] = useState("");
  const [running, setRunning] = useState(false);
  const [deactivator, setDeactivator] = useState<DeleteAction["deactivate"] | null>(null);
  const runningRef = useRef(false);

  const showError = useCallback(
    (error: unknown) => {
      const text = parseRIError(error).message || messageOf(error, "");
      toastError(
        t("common.error", "Error"),
        text || t("common.error_occurred", "An error occurred"),
      );
    },
    [t],
  );

  const attempt = useCallback(
    async (action: DeleteAction) => {
      try {
        await action.remove();
      } catch (error) {
        const info = parseRIError(error);
        if (!info.blocked) {
          showError(error);
          return false;
        }
        setMessage(
          info.message ||
            t(
              "ri.default",
              "This record can't be deleted because it's still in use by other data.",
            ),
        );
        // Kept as a value: a function given to a state setter would be called as an updater.
        setDeactivator(() => action.deactivate ?? null);
        setOpen(true);
        return false;
      }
      action.onDeleted?.();
      return true;
    },
    [showError, t],
  );

  const keep = useCallback(() => {
    if (!runningRef.current) setOpen(false);
  }, []);

  const deactivate = useCallback(async () => {
    if (!deactivator || runningRef.current) return;
    runningRef.current = true;
    setRunning(true);
    try {
      await deactivator();
      toast({ title: t("ri.deactivated", "Record deactivated.") });
      setOpen(false);
    } catch (error) {
      showError(error);
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  }, [deactivator, showError, t]);

  const guard = useMemo<DeleteGuardState>(
    () => ({ open, message, canDeactivate: deactivator !== null, running, keep, deactivate }),
    [open, message, deactivator, running, keep, deactivate],
  );
  return { attempt, dialog: <DeleteGuardDialog guard={guard} />, guard };
}
