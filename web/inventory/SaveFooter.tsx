import type { ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { Button, DialogFooter } from "../ui";

/** A stock dialog's Cancel and its save button, which spins while the write is under way. */
export function SaveFooter({
  saving,
  disabled,
  testId,
  label,
  onCancel,
  onSave,
}: {
  saving: boolean;
  disabled: boolean;
  testId: string;
  /** The save button's text; "Save" unless told. */
  label?: ReactNode;
  onCancel: () => void;
  onSave: () => void;
}) {
  const { t } = useTranslation();
  return (
    <DialogFooter>
      <Button variant="outline" onClick={onCancel}>
        {t("inventory.common.cancel", "Cancel")}
      </Button>
      <Button data-testid={testId} loading={saving} disabled={disabled} onClick={onSave}>
        {label ?? t("inventory.common.save", "Save")}
      </Button>
    </DialogFooter>
  );
}
