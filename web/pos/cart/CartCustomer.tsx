import { Lock } from "lucide-react";
import { useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useCustomerStore, type Customer } from "../../customers/useCustomerStore";
import { Num, useCurrency } from "../../format";
import { useTranslation } from "../../i18n/translation";
import { CustomerBalance } from "../customer/CustomerBalance";
import { CustomerAvatar, CustomerPicker } from "../customer/CustomerPicker";
import { customerFacts } from "../customer/tillCustomers";
import { useTillGuard } from "../core/tillRights";
import { usePosStore } from "../state/usePosStore";

/** The attached customer as the customers store holds it now, so that edits show at once. */
function useShownCustomer(): { customer: Customer | null; liveOrderId: string | null } {
  const { selected, liveOrderId } = usePosStore(
    useShallow((s) => ({ selected: s.selectedCustomer, liveOrderId: s.liveOrderId })),
  );
  const stored = useCustomerStore((s) =>
    selected ? s.customers.find((c) => c.id === selected.id) : undefined,
  );
  return { customer: stored ?? (selected as Customer | null), liveOrderId };
}

/** The cart header's customer button and the picker it opens. */
export function CustomerButton() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { allowed, locked } = useTillGuard();
  const { customer, liveOrderId } = useShownCustomer();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        data-testid="cart-customer"
        className="flex min-w-0 flex-1 items-center gap-2 rounded-lg border border-border p-2 text-start hover:bg-accent"
        onClick={() => allowed("pos_select_customer") && setOpen(true)}
      >
        {locked("pos_select_customer") ? (
          <Lock className="size-9 shrink-0 p-2" aria-hidden="true" />
        ) : (
          <CustomerAvatar name={customer?.name} image={customer?.avatar} />
        )}
        <span className="flex min-w-0 flex-col text-sm">
          <span className="truncate font-semibold" data-testid="cart-customer-name">
            {customer?.name || t("walk_in_customer", "Walk-in Customer")}
          </span>
          <span className="text-xs text-muted-foreground">
            {customer ? (
              <CustomerBalance
                customerId={customer.id}
                initialBalance={Number(customer.currentBalance) || 0}
                fmt={fmt}
                showLabel
                excludeOrderId={liveOrderId}
              />
            ) : (
              t("add_customer", "Add Customer")
            )}
          </span>
        </span>
      </button>
      <CustomerPicker open={open} onOpenChange={setOpen} />
    </>
  );
}

/** Phone, automatic discount and credit position of the attached customer. */
export function CustomerDetails() {
  const { t } = useTranslation();
  const { fmt } = useCurrency();
  const { customer } = useShownCustomer();
  if (!customer) return null;
  const facts = customerFacts(customer);
  const row = (label: string, value: string, testId?: string) => (
    <div className="flex justify-between gap-2" data-testid={testId}>
      <span className="text-muted-foreground">{label}</span>
      <Num>{value}</Num>
    </div>
  );
  return (
    <div
      className="flex flex-col gap-0.5 rounded-lg bg-muted px-3 py-2 text-xs"
      data-testid="customer-details"
    >
      {facts.phone && row(t("phone", "Phone"), facts.phone)}
      {facts.autoDiscount !== null &&
        row(
          t("auto_discount", "Auto Discount"),
          `${facts.autoDiscount}%`,
          "customer-auto-discount",
        )}
      {facts.creditLimit !== null &&
        row(
          t("credit_limit", "Credit Limit"),
          facts.creditLimit === "unlimited" ? t("unlimited", "Unlimited") : fmt(facts.creditLimit),
        )}
      {facts.available !== null && row(t("available", "Available"), fmt(facts.available))}
      {facts.dueDays !== null &&
        row(t("due_days", "Due Days"), `${facts.dueDays} ${t("days", "days")}`)}
    </div>
  );
}
