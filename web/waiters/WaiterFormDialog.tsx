import { useEffect, useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Button, DialogFooter, Field, FormDialog, FormMessage, Input } from "../ui";
import { PhotoPicker } from "./PhotoPicker";
import type { Waiter, WaiterInput } from "./waitersApi";

interface WaiterFormDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The waiter being edited; none for a new one. */
  waiter?: Waiter;
  busy: boolean;
  /** Rejects to keep the dialog open with the failure shown. */
  onSave(input: WaiterInput): Promise<void>;
}

export function WaiterFormDialog({
  open,
  onOpenChange,
  waiter,
  busy,
  onSave,
}: WaiterFormDialogProps) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const [phone, setPhone] = useState("");
  const [photo, setPhoto] = useState<File | null>(null);
  const [failure, setFailure] = useState("");

  useEffect(() => {
    if (!open) return;
    setName(waiter?.name ?? "");
    setPhone(waiter?.phone ?? "");
    setPhoto(null);
    setFailure("");
  }, [open, waiter]);

  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    if (!name.trim()) return;
    setFailure("");
    try {
      // Code and email are kept as stored; saving an edit makes the waiter active again.
      await onSave({
        name: name.trim(),
        phone: phone.trim(),
        code: waiter?.code ?? "",
        email: waiter?.email ?? "",
        isActive: true,
        ...(photo ? { avatar: photo } : {}),
      });
      onOpenChange(false);
    } catch (error) {
      console.error("[Waiters] save failed:", error);
      setFailure(t("common.error", "Error"));
    }
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title={
        waiter
          ? t("waiters.edit_modal_title", "Edit Waiter")
          : t("waiters.add_modal_title", "Add New Waiter")
      }
    >
      <form onSubmit={submit} className="flex flex-col gap-4">
        <PhotoPicker
          current={waiter?.avatar}
          onChange={setPhoto}
          label={t("waiters.form_photo", "Photo")}
          removeLabel={t("waiters.form_remove_photo", "Remove Photo")}
          invalidText={t(
            "waiters.form_photo_invalid",
            "Choose a JPEG, PNG, WebP or GIF image of at most 5 MB.",
          )}
        />
        <Field label={t("waiters.form_full_name", "Full Name *")}>
          <Input
            required
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder={t("waiters.form_name_placeholder", "e.g. Sarah Benali")}
          />
        </Field>
        <Field label={t("waiters.form_phone", "Phone Number")}>
          <Input
            value={phone}
            onChange={(e) => setPhone(e.target.value)}
            placeholder={t("waiters.form_phone_placeholder", "e.g. +1 234 567 890")}
          />
        </Field>
        {failure && <FormMessage tone="error">{failure}</FormMessage>}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t("common.cancel", "Cancel")}
          </Button>
          <Button type="submit" disabled={busy || !name.trim()}>
            {busy
              ? t("waiters.form_saving", "Saving...")
              : waiter
                ? t("waiters.form_update", "Update Waiter")
                : t("waiters.form_create", "Create Waiter")}
          </Button>
        </DialogFooter>
      </form>
    </FormDialog>
  );
}
