import { Dialog, DialogContent, DialogTitle } from "../ui";
import { useTranslation } from "../i18n/translation";
import { ClientForm } from "./ClientForm";
import type { ClientFormValues } from "./clientForm";
import type { Customer } from "./useCustomerStore";

export interface ClientFormModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  initialData?: Customer | null;
  onSave: (customer: ClientFormValues & { id: string }) => void;
  onDelete?: (id: string) => void;
}

/** The customer form in a dialog; its title is for assistive technology only. */
export function ClientFormModal({
  open,
  onOpenChange,
  initialData,
  onSave,
  onDelete,
}: ClientFormModalProps) {
  const { t } = useTranslation();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="xl" aria-describedby={undefined}>
        <DialogTitle className="sr-only">
          {initialData ? t("edit_client", "Edit Client") : t("new_client", "New Client")}
        </DialogTitle>
        {open ? (
          <ClientForm
            key={initialData?.id ?? "new"}
            initialData={initialData}
            onSave={onSave}
            onCancel={() => onOpenChange(false)}
            onDelete={onDelete}
          />
        ) : null}
      </DialogContent>
    </Dialog>
  );
}
