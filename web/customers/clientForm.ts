// The customer form's values, checks and what a save hands on; no React here.
import type { Customer, CustomerInput } from "./useCustomerStore";

export type ClientFormValues = CustomerInput & { lastUpdated?: string };
export type ClientFormErrors = Partial<Record<"name" | "phone" | "creditLimit", string>>;

/** Start values: a new customer's defaults, or the customer's own with the gaps filled. */
export function startValues(initial?: Customer | null): ClientFormValues {
  if (!initial) {
    return {
      status: "active",
      type: "regular",
      gender: "male",
      orders: 0,
      enableCredit: false,
      isUnlimitedCredit: false,
      tags: [],
      rc: "",
      nif: "",
      nis: "",
      art: "",
      priority: false,
      address: {},
    };
  }
  return {
    ...initial,
    rc: initial.rc ?? "",
    nif: initial.nif ?? "",
    nis: initial.nis ?? "",
    art: initial.art ?? "",
    priority: initial.priority ?? false,
    address: initial.address ?? {},
  };
}

type Translate = (key: string, fallback: string) => string;

const NUMBER_FIELDS = [
  "defaultDiscount",
  "creditLimit",
  "paymentDueDays",
  "gracePeriodDays",
] as const;

/** Whether a number field holds a text it refuses (NaN): the form saves nothing meanwhile. */
export const holdsRefusedEntry = (values: ClientFormValues): boolean =>
  NUMBER_FIELDS.some((field) => Number.isNaN(values[field]));

export function validateClient(values: ClientFormValues, t: Translate): ClientFormErrors {
  const errors: ClientFormErrors = {};
  if (!(values.name ?? "").trim()) errors.name = t("full_name_required", "Full Name is required");
  if (!(values.phone ?? "").trim())
    errors.phone = t("phone_number_required", "Phone Number is required");
  const limit = Number(values.creditLimit);
  if (values.enableCredit && !values.isUnlimitedCredit && !(limit > 0))
    errors.creditLimit = t("credit_limit_required", "Credit limit must be greater than 0");
  return errors;
}

/**
 * What `onSave` receives. A new customer carries a stand-in id (the time in milliseconds); the
 * store never sends it, the data server gives the real one.
 */
export function savedClient(
  values: ClientFormValues,
  now = new Date(),
): ClientFormValues & {
  id: string;
} {
  const iso = now.toISOString();
  return {
    ...values,
    id: values.id || String(now.getTime()),
    orders: values.orders ?? 0,
    tags: values.tags ?? [],
    createdAt: values.createdAt ?? now,
    lastUpdated: iso,
    address: values.address ?? {},
    rc: values.rc ?? "",
    nif: values.nif ?? "",
    nis: values.nis ?? "",
    art: values.art ?? "",
    priority: values.priority ?? false,
  };
}

/** Adds a trimmed tag unless it is empty or already there. */
export function withTag(tags: readonly string[], text: string): string[] {
  const tag = text.trim();
  return !tag || tags.includes(tag) ? [...tags] : [...tags, tag];
}
