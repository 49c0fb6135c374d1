import { ImageIcon, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import type { Translate } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";
import { Button, Field, FormDialog, Input, Label, NumberInput, Select } from "../../ui";
import { compressImageToBase64, validateImageFile } from "../picture";
import { FallbackImage, PictureFileButton } from "../PictureParts";
import { canSaveSupplement, type SupplementForm } from "./supplementsPage";

export function SupplementFormDialog({
  open,
  editing,
  initial,
  onClose,
  onSave,
  t,
}: {
  open: boolean;
  editing: boolean;
  initial: SupplementForm;
  onClose: () => void;
  /** Resolves true when saved; the dialog stays open otherwise. */
  onSave: (form: SupplementForm) => Promise<boolean>;
  t: Translate;
}) {
  const [form, setForm] = useState(initial);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) setForm(initial);
  }, [open, initial]);
  const set = (patch: Partial<SupplementForm>) => setForm((f) => ({ ...f, ...patch }));

  const choose = async (file: File) => {
    const refusal = validateImageFile(file, 5);
    if (refusal) {
      toastError(t("supplements.error", "Error"), refusal);
      return;
    }
    try {
      set({ image: await compressImageToBase64(file, 800, 600, 0.8) });
    } catch {
      toastError(
        t("supplements.error", "Error"),
        t("supplements.error_save", "Failed to save supplement."),
      );
    }
  };

  const save = async () => {
    if (!canSaveSupplement(form) || saving) return;
    setSaving(true);
    try {
      await onSave(form);
    } finally {
      setSaving(false);
    }
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={(next) => !next && !saving && onClose()}
      data-testid="supplement-dialog"
      title={
        editing
          ? t("supplements.edit_supplement", "Edit Supplement")
          : t("supplements.add_supplement", "Add Supplement")
      }
      footer={
        <>
          <Button variant="outline" disabled={saving} onClick={onClose}>
            {t("supplements.cancel", "Cancel")}
          </Button>
          <Button
            data-testid="supplement-save"
            loading={saving}
            disabled={!canSaveSupplement(form)}
            onClick={() => void save()}
          >
            {t("supplements.save_supplement", "Save Supplement")}
          </Button>
        </>
      }
    >
      <Field label={t("supplements.supplement_name", "Supplement Name")}>
        <Input
          data-testid="supplement-name"
          value={form.name}
          placeholder={t(
            "supplements.supplement_name_placeholder",
            "e.g., Extra Cheese, Small Fries",
          )}
          onChange={(e) => set({ name: e.target.value })}
        />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label={t("supplements.price", "Price")}>
          <NumberInput
            data-testid="supplement-price"
            value={form.price}
            placeholder="0.00"
            onValueChange={(price) => set({ price })}
          />
        </Field>
        <Field label={t("supplements.status", "Status")}>
          <Select
            value={form.availability}
            options={[
              { value: "active", label: t("supplements.active", "Active") },
              { value: "out-of-stock", label: t("supplements.out_of_stock", "Out of Stock") },
            ]}
            onValueChange={(v) => set({ availability: v as SupplementForm["availability"] })}
          />
        </Field>
      </div>
      <div className="flex flex-col gap-2">
        <Label>{t("supplements.photo", "Photo")}</Label>
        <div className="flex items-center gap-3">
          {form.image ? (
            <FallbackImage
              data-testid="supplement-preview"
              src={form.image}
              className="size-20 rounded-lg border"
            />
          ) : (
            <span className="flex size-20 items-center justify-center rounded-lg border bg-muted">
              <ImageIcon className="size-8 text-muted-foreground" aria-hidden="true" />
            </span>
          )}
          <PictureFileButton
            testId="supplement-photo"
            label={t("supplements.photo", "Photo")}
            onFile={choose}
          />
          {form.image ? (
            <Button
              variant="ghost"
              size="icon"
              aria-label={t("common.clear", "Clear")}
              onClick={() => set({ image: "" })}
            >
              <Trash2 aria-hidden="true" />
            </Button>
          ) : null}
        </div>
      </div>
    </FormDialog>
  );
}
