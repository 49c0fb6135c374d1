import { useCustomerStore, type Customer } from "../customers/useCustomerStore";
import { useTranslation } from "../i18n/translation";
import { Badge, FormDialog, ScrollArea } from "../ui";

interface Props {
  open: boolean;
  onOpenChange(open: boolean): void;
  currentId: string | null | undefined;
  onPick(customer: Customer): void;
}

/** Every customer of the store; the one on the order carries "Current". */
export function CustomerChangeDialog({ open, onOpenChange, currentId, onPick }: Props) {
  const { t } = useTranslation();
  const customers = useCustomerStore((s) => s.customers);
  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      data-testid="customer-change-dialog"
      title={t("orders.view.select_customer", "Select Customer")}
      description={t("orders.view.select_customer_desc", "Choose a customer for this order")}
    >
      <ScrollArea className="max-h-96">
        <div className="flex flex-col">
          {customers.map((c) => (
            <button
              key={c.id}
              type="button"
              className="flex items-center justify-between gap-2 rounded-md px-3 py-2 text-start text-sm hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
              onClick={() => onPick(c)}
            >
              <span className="flex flex-col">
                <span className="font-medium">{c.name}</span>
                {c.phone && (
                  <span className="text-muted-foreground" dir="ltr">
                    {c.phone}
                  </span>
                )}
              </span>
              {c.id === currentId && (
                <Badge variant="brand">{t("orders.view.current_customer_badge", "Current")}</Badge>
              )}
            </button>
          ))}
        </div>
      </ScrollArea>
    </FormDialog>
  );
}
