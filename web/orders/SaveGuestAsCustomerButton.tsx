import { UserPlus } from "lucide-react";
import { useState } from "react";
import { ClientFormModal } from "../customers/ClientFormModal";
import { startValues } from "../customers/clientForm";
import { useCustomerStore, type Customer } from "../customers/useCustomerStore";
import {
  extractGuestInfo,
  findCustomerByPhone,
  isGuestOrder,
  saveGuestAsCustomer,
  type GuestInfo,
} from "../pos/state/guestContact";
import { messageOf } from "../shell/errorMessage";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { Button, ConfirmDialog, type ButtonProps } from "../ui";

type GuestOrder = Parameters<typeof isGuestOrder>[0] & { id?: string };

interface Props {
  order?: GuestOrder;
  guest?: GuestInfo;
  onLinked?: (customerId: string) => void;
  size?: ButtonProps["size"];
  variant?: ButtonProps["variant"];
  className?: string;
}

/** Keeps a guest's contact as a customer, or links the guest's orders to the one with its phone. */
export function SaveGuestAsCustomerButton({
  order,
  guest: given,
  onLinked,
  size = "sm",
  variant = "outline",
  className,
}: Props) {
  const { t } = useTranslation();
  const [saving, setSaving] = useState(false);
  const [existing, setExisting] = useState<Customer | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  if (order && !isGuestOrder(order)) return null;
  const guest = (order ? extractGuestInfo(order) : null) ?? given ?? null;
  if (!guest || (!guest.name && !guest.phone)) return null;
  const contact = guest;

  async function save(data: Parameters<typeof saveGuestAsCustomer>[1], existingId?: string) {
    setSaving(true);
    try {
      const { customerId, adopted } = await saveGuestAsCustomer(
        { phone: contact.phone, orderId: order?.id },
        data,
        existingId,
      );
      setExisting(null);
      setFormOpen(false);
      toast({
        title: t("save_as_customer_done", "Customer saved"),
        description: t("guest_orders_adopted", "{{count}} order(s) linked to this customer.", {
          count: adopted,
        }),
      });
      onLinked?.(customerId);
    } catch (error) {
      toastError(t("common.error", "Error"), messageOf(error));
    } finally {
      setSaving(false);
    }
  }

  const prefill = {
    ...startValues(null),
    id: "",
    name: contact.name,
    phone: contact.phone ?? "",
    email: contact.email ?? "",
    orders: 0,
    ...(contact.address || contact.city
      ? {
          address: {
            street: contact.address ?? "",
            city: contact.city ?? "",
            notes: contact.notes ?? "",
          },
        }
      : {}),
  } as Customer;

  return (
    <>
      <Button
        size={size}
        variant={variant}
        className={className}
        loading={saving}
        onClick={(e) => {
          e.stopPropagation();
          const match = findCustomerByPhone(contact.phone, useCustomerStore.getState().customers);
          if (match) setExisting(match);
          else setFormOpen(true);
        }}
      >
        <UserPlus /> {t("save_as_customer", "Save as Customer")}
      </Button>
      <ConfirmDialog
        open={existing !== null}
        onOpenChange={(o) => !o && setExisting(null)}
        title={t("link_to_existing_title", "Existing customer found")}
        description={t(
          "link_to_existing_desc",
          "“{{name}}” already has this phone number. Link this guest's orders to them instead of creating a duplicate?",
          { name: existing?.name ?? "" },
        )}
        confirmLabel={t("link_to_existing", "Link to {{name}}", { name: existing?.name ?? "" })}
        onConfirm={() => (existing ? save({}, existing.id) : undefined)}
      >
        <Button
          variant="ghost"
          onClick={() => {
            setExisting(null);
            setFormOpen(true);
          }}
        >
          {t("create_new_customer_anyway", "Create a new customer anyway")}
        </Button>
      </ConfirmDialog>
      <ClientFormModal
        open={formOpen}
        onOpenChange={setFormOpen}
        initialData={prefill}
        onSave={({ id: _id, ...data }) => void save(data)}
      />
    </>
  );
}
