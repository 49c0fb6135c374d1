import { ShieldAlert } from "lucide-react";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui";
import { isRightToLeft, useTranslation } from "../../i18n/translation";
import type { DeleteGuardState } from "./deleteGuardState";

/** Draws the guard's state; every decision lives in `useDeleteGuard`. */
export function DeleteGuardDialog({ guard }: { guard: DeleteGuardState }) {
  const { t, language } = useTranslation();
  return (
    <Dialog open={guard.open} onOpenChange={(next) => !next && guard.keep()}>
      <DialogContent size="sm" dir={isRightToLeft(language) ? "rtl" : "ltr"}>
        <DialogHeader>
          <DialogTitle>
            <ShieldAlert className="size-5 shrink-0 text-destructive" aria-hidden="true" />
            {t("ri.title", "Can't delete this record")}
          </DialogTitle>
          <DialogDescription>{guard.message}</DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={guard.keep}>
            {t("ri.keep", "Keep it")}
          </Button>
          {guard.canDeactivate ? (
            <Button loading={guard.running} onClick={() => void guard.deactivate()}>
              {t("ri.deactivate", "Deactivate instead")}
            </Button>
          ) : null}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
