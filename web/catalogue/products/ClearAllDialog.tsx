import { useState } from "react";
import { messageOf } from "../../shell/errorMessage";
import type { Translate } from "../../i18n/translation";
import { toast, toastError } from "../../shell/providers/toast";
import { Button, Field, FormDialog, Input } from "../../ui";
import { CLEAR_ALL_WORD } from "./productsPage";
import { useCatalogueStore } from "../useCatalogueStore";

/** "Delete All Products": runs only once exactly the word is typed. */
export function ClearAllDialog({
  open,
  onClose,
  t,
}: {
  open: boolean;
  onClose: () => void;
  t: Translate;
}) {
  const [typed, setTyped] = useState("");
  const [running, setRunning] = useState(false);
  const run = async () => {
    setRunning(true);
    try {
      await useCatalogueStore.getState().removeAllProducts();
      toast({
        title: t("products.success", "Success"),
        description: t("products.clear_success", "Menu cleared successfully."),
      });
      setTyped("");
      onClose();
    } catch (error) {
      toastError(t("products.error", "Error"), messageOf(error, "Failed to clear products"));
    } finally {
      setRunning(false);
    }
  };
  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && !running && onClose()}
      size="sm"
      data-testid="clear-all-dialog"
      title={
        <span className="text-destructive">
          {t("products.clear_all_confirm_title", "Permanently Clear All Products?")}
        </span>
      }
      description={t(
        "products.clear_all_warning",
        "This action will permanently delete ALL products in your database and cannot be undone.",
      )}
      footer={
        <>
          <Button variant="outline" disabled={running} onClick={onClose}>
            {t("products.cancel", "Cancel")}
          </Button>
          <Button
            variant="destructive"
            data-testid="clear-all-confirm"
            disabled={typed !== CLEAR_ALL_WORD || running}
            onClick={() => void run()}
          >
            {running
              ? t("products.clearing", "Clearing all products...")
              : t("products.clear_all", "Delete All Products")}
          </Button>
        </>
      }
    >
      <Field label={t("products.clear_all_type_delete", 'Please type "DELETE" to confirm:')}>
        <Input
          data-testid="clear-all-input"
          value={typed}
          placeholder={CLEAR_ALL_WORD}
          onChange={(e) => setTyped(e.target.value.toUpperCase())}
        />
      </Field>
    </FormDialog>
  );
}
