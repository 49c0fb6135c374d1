import { useState, type ReactNode } from "react";
import { useTranslation } from "../i18n/translation";
import { Button } from "./Button";
import { FormDialog } from "./Dialog";

export type ConfirmDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  /** Defaults to "Confirm" ("Delete" styling comes from `destructive`). */
  confirmLabel?: ReactNode;
  /** Defaults to "Cancel". */
  cancelLabel?: ReactNode;
  destructive?: boolean;
  /**
   * Runs on confirm. A promise keeps the dialog open with a spinner until it settles; it closes
   * when the promise resolves and stays open when it rejects (report the failure with a toast).
   */
  onConfirm: () => void | Promise<unknown>;
  children?: ReactNode;
  "data-testid"?: string;
};

export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  confirmLabel,
  cancelLabel,
  destructive = false,
  onConfirm,
  children,
  "data-testid": testId,
}: ConfirmDialogProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    setBusy(true);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch {
      // The caller reports the failure; the dialog stays so the user can retry or cancel.
    } finally {
      setBusy(false);
    }
  };
  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => (busy ? undefined : onOpenChange(next))}
      size="sm"
      hideClose
      role="alertdialog"
      data-testid={testId}
      title={title}
      description={description}
      footer={
        <>
          <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
            {cancelLabel ?? t("common.cancel", "Cancel")}
          </Button>
          <Button
            variant={destructive ? "destructive" : "default"}
            loading={busy}
            onClick={() => void confirm()}
          >
            {confirmLabel ?? t("common.confirm", "Confirm")}
          </Button>
        </>
      }
    >
      {children}
    </FormDialog>
  );
}

/** A confirmation whose button deletes: "Delete", in the destructive style. */
export function DeleteConfirmDialog(
  props: Omit<ConfirmDialogProps, "confirmLabel" | "destructive">,
) {
  const { t } = useTranslation();
  return <ConfirmDialog {...props} confirmLabel={t("common.delete", "Delete")} destructive />;
}
