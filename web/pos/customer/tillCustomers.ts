// Who the order is for: the customers the till offers and what it shows of the attached one.
import { initials } from "../../customers/customerList";
import type { Customer } from "../../customers/useCustomerStore";

/** The avatar's letters: the name's first two, or the walk-in guest's letters. */
export const customerInitials = (name: string | null | undefined, walkIn: string) =>
  (name ? initials(name) : "") || walkIn;

/** Active customers whose name or phone holds the query, without regard to case. */
export function pickableCustomers(customers: readonly Customer[], query: string): Customer[] {
  const wanted = query.trim().toLowerCase();
  return customers.filter(
    (c) =>
      c.status === "active" &&
      (!wanted ||
        c.name.toLowerCase().includes(wanted) ||
        String(c.phone ?? "")
          .toLowerCase()
          .includes(wanted)),
  );
}

/** The lines of the details box; a figure the customer lacks is null and not shown. */
export interface CustomerFacts {
  phone: string;
  autoDiscount: number | null;
  creditLimit: "unlimited" | number | null;
  available: number | null;
  dueDays: number | null;
}

type FactsSource = Pick<
  Customer,
  | "phone"
  | "defaultDiscount"
  | "enableCredit"
  | "creditLimit"
  | "isUnlimitedCredit"
  | "currentBalance"
> & { paymentDueDays?: number };

export function customerFacts(c: FactsSource): CustomerFacts {
  const limit = Number(c.creditLimit) || 0;
  const hasCredit = c.enableCredit || limit > 0;
  const due = Number(c.paymentDueDays) || 0;
  return {
    phone: c.phone ?? "",
    autoDiscount:
      c.defaultDiscount === undefined || c.defaultDiscount === null
        ? null
        : Number(c.defaultDiscount) || 0,
    creditLimit: !hasCredit ? null : c.isUnlimitedCredit ? "unlimited" : limit,
    available:
      hasCredit && !c.isUnlimitedCredit && limit > 0
        ? Math.max(0, limit - (Number(c.currentBalance) || 0))
        : null,
    dueDays: due > 0 ? due : null,
  };
}
