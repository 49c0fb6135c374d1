import { useEffect, useState } from "react";
import { useTranslation } from "../i18n/translation";
import { Button, cn, DialogFooter, Field, FormDialog, FormMessage, Input } from "../ui";
import { PhotoPicker } from "../waiters/PhotoPicker";
import { phoneWarning } from "./deliveryBoard";
import type { Livreur, LivreurInput } from "./livreursApi";

interface DriverFormDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  driver?: Livreur;
  busy: boolean;
  /** Rejects to keep the dialog open. */
  onSave(input: LivreurInput): Promise<void>;
}

/** The driver form; its texts are fixed English, as the board's staff tab shows them. */
export function DriverFormDialog({
  open,
  onOpenChange,
  driver,
  busy,
  onSave,
}: DriverFormDialogProps) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const [phone, setPhone] = useState("");
  const [vehicle, setVehicle] = useState("");
  const [photo, setPhoto] = useState<File | null>(null);

  useEffect(() => {
    if (!open) return;
    setName(driver?.name ?? "");
    setPhone(driver?.phone ?? "");
    setVehicle(driver?.vehicle ?? "");
    setPhoto(null);
  }, [open, driver]);

  const warn = phoneWarning(phone);
  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    if (!name.trim()) return;
    try {
      await onSave({
        name: name.trim(),
        phone: phone.trim(),
        vehicle: vehicle.trim(),
        status: driver?.status ?? "active",
        ...(photo ? { avatar: photo } : {}),
      });
      onOpenChange(false);
    } catch (error) {
      console.error("[Livreurs] driver save failed:", error);
    }
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      title={
        driver
          ? t("livreurs.modal.edit_title", "Edit Driver")
          : t("livreurs.modal.add_title", "Add New Driver")
      }
    >
      <form onSubmit={submit} className="flex flex-col gap-4">
        <PhotoPicker
          current={driver?.avatar}
          onChange={setPhoto}
          label="Photo"
          removeLabel="Remove Photo"
          invalidText={t(
            "livreurs.form.photo_invalid",
            "Choose a JPEG, PNG, WebP or GIF image of at most 5 MB.",
          )}
        />
        <Field label="Full Name" required>
          <Input
            required
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder="Karim Haddad"
          />
        </Field>
        <Field
          label="Phone Number"
          hint={t(
            "livreurs.form.phone_hint",
            "Enter phone in international format for WhatsApp (e.g., 213XXXXXXXXX, without + or leading 0).",
          )}
        >
          <Input
            value={phone}
            onChange={(e) => setPhone(e.target.value)}
            placeholder="213XXXXXXXXX"
            className={cn(warn && "border-warning")}
          />
        </Field>
        {warn && (
          <FormMessage tone="error">
            {t(
              "livreurs.form.phone_warning",
              "Warning: Phone format is not in valid international format for WhatsApp.",
            )}
          </FormMessage>
        )}
        <Field label="Vehicle (Optional)">
          <Input
            value={vehicle}
            onChange={(e) => setVehicle(e.target.value)}
            placeholder="Moto, Car, Bike..."
          />
        </Field>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !name.trim()}>
            {busy ? "Saving..." : driver ? "Update Driver" : "Add Driver"}
          </Button>
        </DialogFooter>
      </form>
    </FormDialog>
  );
}
