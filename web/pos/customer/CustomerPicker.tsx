import { Pencil, UserPlus } from "lucide-react";
import { useMemo, useState } from "react";
import { ClientFormModal } from "../../customers/ClientFormModal";
import type { ClientFormValues } from "../../customers/clientForm";
import { useCustomerStore, type Customer } from "../../customers/useCustomerStore";
import { useDeleteGuard } from "../../shell/deleteGuard/useDeleteGuard";
import { useTranslation } from "../../i18n/translation";
import { Badge, Button, FormDialog, SearchInput } from "../../ui";
import { customerInitials, pickableCustomers } from "./tillCustomers";
import { usePosStore } from "../state/usePosStore";

function Avatar({ name, image }: { name?: string; image?: string }) {
  const { t } = useTranslation();
  return image ? (
    <img src={image} alt="" className="size-9 shrink-0 rounded-full object-cover" />
  ) : (
    <span className="flex size-9 shrink-0 items-center justify-center rounded-full bg-muted text-sm font-semibold">
      {customerInitials(name, t("walk_in_initials", "WC"))}
    </span>
  );
}

export { Avatar as CustomerAvatar };

/**
 * Chooses who the order is for: the walk-in guest or an active customer, found by name or
 * phone; creates and edits customers through the client form.
 */
export function CustomerPicker({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
}) {
  const { t } = useTranslation();
  const customers = useCustomerStore((s) => s.customers);
  const setSelectedCustomer = usePosStore((s) => s.setSelectedCustomer);
  const [query, setQuery] = useState("");
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<Customer | null>(null);
  const guard = useDeleteGuard();
  const shown = useMemo(() => pickableCustomers(customers, query), [customers, query]);

  const close = (next: boolean) => {
    if (!next) setQuery("");
    onOpenChange(next);
  };
  const choose = (customer: Customer | null) => {
    setSelectedCustomer(customer);
    close(false);
  };
  const openForm = (customer: Customer | null) => {
    setEditing(customer);
    setFormOpen(true);
  };
  const finish = () => {
    setFormOpen(false);
    setEditing(null);
    close(false);
  };
  const save = async (values: ClientFormValues & { id: string }) => {
    const store = useCustomerStore.getState();
    try {
      if (editing) {
        await store.updateCustomer({ ...values, id: editing.id });
        const saved = useCustomerStore.getState().getCustomer(editing.id);
        setSelectedCustomer(saved ?? ({ ...editing, ...values, id: editing.id } as Customer));
      } else {
        const id = await store.addCustomer(values);
        const created = useCustomerStore.getState().getCustomer(id);
        if (created) setSelectedCustomer(created);
      }
      finish();
    } catch (error) {
      console.error(t("failed_save_client", "Failed to save client:"), error);
    }
  };
  const remove = async (id: string) => {
    const deleted = await guard.attempt({
      remove: () => useCustomerStore.getState().deleteCustomer(id),
    });
    if (!deleted) return;
    setFormOpen(false);
    setEditing(null);
    if (usePosStore.getState().selectedCustomer?.id === id) setSelectedCustomer(null);
  };

  return (
    <>
      <FormDialog
        open={open}
        onOpenChange={close}
        size="md"
        data-testid="customer-picker"
        title={t("select_customer", "Select Customer")}
      >
        <SearchInput
          autoFocus
          data-testid="customer-search"
          placeholder={t("search_customer_placeholder", "Search customer by name or phone...")}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <ul className="flex max-h-[300px] flex-col gap-1 overflow-y-auto">
          {!query && (
            <li>
              <button
                type="button"
                data-testid="customer-walk-in"
                className="flex w-full items-center gap-3 rounded-md p-2 text-start hover:bg-accent"
                onClick={() => choose(null)}
              >
                <Avatar />
                <span className="flex flex-col">
                  <span className="font-medium">{t("walk_in_customer", "Walk-in Customer")}</span>
                  <span className="text-xs text-muted-foreground">
                    {t("default_option", "Default Option")}
                  </span>
                </span>
              </button>
            </li>
          )}
          {shown.map((customer) => (
            <li key={customer.id} className="flex items-center gap-1">
              <button
                type="button"
                data-testid="customer-option"
                className="flex min-w-0 flex-1 items-center gap-3 rounded-md p-2 text-start hover:bg-accent"
                onClick={() => choose(customer)}
              >
                <Avatar name={customer.name} image={customer.avatar} />
                <span className="flex min-w-0 flex-col">
                  <span className="truncate font-medium">{customer.name}</span>
                  <span className="text-xs text-muted-foreground" dir="ltr">
                    {customer.phone || t("no_phone", "No phone")}
                  </span>
                </span>
                <Badge variant="secondary" className="ms-auto">
                  {t("orders_count", "{{count}} order", { count: customer.orders ?? 0 })}
                </Badge>
              </button>
              <Button
                size="icon"
                variant="ghost"
                aria-label={t("edit", "Edit")}
                onClick={() => openForm(customer)}
              >
                <Pencil className="size-4" aria-hidden="true" />
              </Button>
            </li>
          ))}
          {shown.length === 0 && query && (
            <li className="py-6 text-center text-sm text-muted-foreground">
              {t("no_customers_found", 'No customers found matching "{{query}}"', { query })}
            </li>
          )}
        </ul>
        <Button variant="outline" data-testid="customer-create" onClick={() => openForm(null)}>
          <UserPlus className="size-4" aria-hidden="true" />
          {t("create_new_customer", "Create New Customer")}
        </Button>
      </FormDialog>
      <ClientFormModal
        open={formOpen}
        onOpenChange={(next) => {
          setFormOpen(next);
          if (!next) setEditing(null);
        }}
        initialData={editing}
        onSave={(values) => void save(values)}
        onDelete={editing ? (id) => void remove(id) : undefined}
      />
      {guard.dialog}
    </>
  );
}
