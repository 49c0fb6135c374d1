import type { RecordModel, RecordSubscription } from "pocketbase";
import { num, recordDate, text } from "../shell/recordFields";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";

export const BALANCE_DELTA_ROUTE = "/api/customers/balance-delta";
export const BALANCE_ROUTE = "/api/customers/balance";
export const ADOPT_GUEST_ORDERS_ROUTE = "/api/customers/adopt-guest-orders";

export interface CustomerAddress {
  street?: string;
  city?: string;
  state?: string;
  postalCode?: string;
  country?: string;
  notes?: string;
}

/** A `customers` record as the pages read it. */
export interface CustomerRecord {
  id: string;
  name: string;
  phone: string;
  email: string;
  address?: CustomerAddress;
  creditLimit: number;
  currentBalance: number;
  openingBalance: number;
  isActive: boolean;
  enableCredit: boolean;
  isUnlimitedCredit: boolean;
  autoBlockOnLimit: boolean;
  paymentDueDays?: number;
  gracePeriodDays?: number;
  gender: string;
  type: string;
  status: string;
  orders: number;
  tags: string[];
  notes: string;
  companyName: string;
  taxNumber: string;
  rc: string;
  nif: string;
  nis: string;
  art: string;
  priority: boolean;
  birthDate: string;
  defaultDiscount: number;
  customFields?: unknown;
  /** The photo's address; absent without a photo. */
  avatar?: string;
  loyaltyPoints: number;
  loyaltyLifetimeEarned: number;
  loyaltyLifetimeRedeemed: number;
  loyaltyLifetimeExpired: number;
  loyaltyTier: string;
  createdAt?: Date;
  updatedAt?: Date;
}

/**
 * What a page writes. `avatar`: a newly chosen file replaces the photo, null removes it, any
 * other value (the photo's address) leaves it. Balances and loyalty figures are the data
 * server's and are never sent.
 */
export type CustomerWrite = Partial<
  Omit<CustomerRecord, "id" | "avatar" | "createdAt" | "updatedAt">
> & { avatar?: File | Blob | string | null };

/** The written fields, by property; the balance and loyalty fields are left out on purpose. */
const WRITTEN: [keyof CustomerWrite, string][] = [
  ["name", "name"],
  ["phone", "phone"],
  ["email", "email"],
  ["address", "address"],
  ["creditLimit", "credit_limit"],
  ["enableCredit", "enable_credit"],
  ["isUnlimitedCredit", "is_unlimited_credit"],
  ["autoBlockOnLimit", "auto_block_on_limit"],
  ["paymentDueDays", "payment_due_days"],
  ["gracePeriodDays", "grace_period_days"],
  ["gender", "gender"],
  ["type", "type"],
  ["status", "status"],
  ["orders", "orders"],
  ["tags", "tags"],
  ["notes", "notes"],
  ["companyName", "company_name"],
  ["taxNumber", "tax_number"],
  ["rc", "rc"],
  ["nif", "nif"],
  ["nis", "nis"],
  ["art", "art"],
  ["priority", "priority"],
  ["birthDate", "birth_date"],
  ["defaultDiscount", "default_discount"],
  ["customFields", "custom_fields"],
];

const optionalNumber = (value: unknown): number | undefined =>
  value === undefined || value === null || value === "" ? undefined : num(value);

function jsonValue(value: unknown): unknown {
  if (typeof value !== "string") return value;
  try {
    return JSON.parse(value);
  } catch {
    return undefined;
  }
}

function addressOf(value: unknown): CustomerAddress | undefined {
  const parsed = jsonValue(value);
  return parsed && typeof parsed === "object" && !Array.isArray(parsed)
    ? (parsed as CustomerAddress)
    : undefined;
}

function tagsOf(value: unknown): string[] {
  const parsed = jsonValue(value);
  return Array.isArray(parsed) ? parsed.filter((t): t is string => typeof t === "string") : [];
}

export function customerFromRecord(r: RecordModel): CustomerRecord {
  const customer: CustomerRecord = {
    id: r.id,
    name: text(r.name),
    phone: text(r.phone),
    email: text(r.email),
    address: addressOf(r.address),
    creditLimit: num(r.credit_limit),
    currentBalance: num(r.current_balance),
    openingBalance: num(r.opening_balance),
    isActive: r.is_active !== false,
    enableCredit: r.enable_credit === true,
    isUnlimitedCredit: r.is_unlimited_credit === true,
    autoBlockOnLimit: r.auto_block_on_limit === true,
    paymentDueDays: optionalNumber(r.payment_due_days),
    gracePeriodDays: optionalNumber(r.grace_period_days),
    gender: text(r.gender),
    type: text(r.type),
    status: text(r.status),
    orders: num(r.orders),
    tags: tagsOf(r.tags),
    notes: text(r.notes),
    companyName: text(r.company_name),
    taxNumber: text(r.tax_number),
    rc: text(r.rc),
    nif: text(r.nif),
    nis: text(r.nis),
    art: text(r.art),
    priority: r.priority === true,
    birthDate: text(r.birth_date),
    defaultDiscount: num(r.default_discount),
    customFields: jsonValue(r.custom_fields) ?? undefined,
    loyaltyPoints: num(r.loyalty_points),
    loyaltyLifetimeEarned: num(r.loyalty_lifetime_earned),
    loyaltyLifetimeRedeemed: num(r.loyalty_lifetime_redeemed),
    loyaltyLifetimeExpired: num(r.loyalty_lifetime_expired),
    loyaltyTier: text(r.loyalty_tier),
    createdAt: recordDate(r.created),
    updatedAt: recordDate(r.updated),
  };
  const avatar = text(r.avatar);
  if (avatar)
    customer.avatar = pb.files.getURL(
      { ...r, collectionName: r.collectionName || "customers" },
      avatar,
    );
  return customer;
}

const isNewFile = (value: unknown): value is Blob =>
  typeof Blob !== "undefined" && value instanceof Blob;

/** JSON fields, or a multipart form when a new photo goes with them. */
function body(
  fields: Record<string, unknown>,
  avatar: unknown,
): Record<string, unknown> | FormData {
  if (!isNewFile(avatar)) {
    if (avatar === null) fields.avatar = null;
    return fields;
  }
  const form = new FormData();
  for (const [key, value] of Object.entries(fields)) {
    if (value === null) form.append(key, "");
    else form.append(key, typeof value === "object" ? JSON.stringify(value) : String(value));
  }
  form.append("avatar", avatar, avatar instanceof File ? avatar.name : "avatar.jpg");
  return form;
}

/** The mapped fields a write carries (balance and loyalty fields never). */
export function customerFields(c: CustomerWrite, creating: boolean): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const [property, field] of WRITTEN)
    if (c[property] !== undefined) fields[field] = c[property];
  fields.is_active = c.isActive ?? true;
  if (c.openingBalance !== undefined) fields.opening_balance = c.openingBalance;
  if (creating) {
    fields.opening_balance ??= 0;
    fields.orders ??= 0;
    fields.enable_credit ??= false;
    fields.is_unlimited_credit ??= false;
  }
  return fields;
}

const customers = () => pb.collection("customers");

export const customersApi = {
  async getAll(): Promise<CustomerRecord[]> {
    const records = await customers().getFullList({ sort: "name", requestKey: null });
    return records.map(customerFromRecord);
  },

  async getById(id: string): Promise<CustomerRecord> {
    return customerFromRecord(await customers().getOne(id, { requestKey: null }));
  },

  async create(customer: CustomerWrite): Promise<CustomerRecord> {
    // A new customer takes a photo only when one was just chosen.
    const avatar = isNewFile(customer.avatar) ? customer.avatar : undefined;
    const record = await customers().create(body(customerFields(customer, true), avatar), {
      requestKey: null,
    });
    return customerFromRecord(record);
  },

  async update(id: string, customer: CustomerWrite): Promise<CustomerRecord> {
    const record = await customers().update(
      id,
      body(customerFields(customer, false), customer.avatar),
      { requestKey: null },
    );
    return customerFromRecord(record);
  },

  async delete(id: string): Promise<void> {
    await customers().delete(id, { requestKey: null });
  },

  /**
   * Moves the stored balance on the data server, in one step, so no change is lost; the server
   * needs customers.edit and logs the move with its reason.
   */
  async updateBalance(id: string, delta: number, reason: string): Promise<CustomerRecord> {
    const record = await pb.send<RecordModel>(BALANCE_DELTA_ROUTE, {
      method: "POST",
      body: { customerId: id, delta, reason },
      requestKey: null,
    });
    return customerFromRecord(record);
  },

  /**
   * What the customer owes, as the data server keeps it on the customer; `excludeOrderId` leaves
   * that order's part out (the sale being paid).
   */
  async calculateBalance(id: string, excludeOrderId?: string): Promise<number> {
    const answer = await pb.send<{ balance: unknown }>(BALANCE_ROUTE, {
      method: "POST",
      body: { customerId: id, excludeOrderId: excludeOrderId ?? "" },
      requestKey: null,
    });
    return num(answer.balance);
  },

  /** Links the named guest order and the guest orders sharing the phone to the customer. */
  async adoptGuestOrders(
    customerId: string,
    phone: string,
    orderId: string,
  ): Promise<{ adopted?: number } & Record<string, unknown>> {
    return pb.send(ADOPT_GUEST_ORDERS_ROUTE, {
      method: "POST",
      body: { customer_id: customerId, phone: phone || "", order_id: orderId || "" },
      requestKey: null,
    });
  },

  async getBalance(id: string): Promise<number> {
    const record = await customers().getOne(id, { fields: "current_balance", requestKey: null });
    return num(record.current_balance);
  },

  async subscribe(
    callback: (action: string, customer: CustomerRecord) => void,
  ): Promise<() => void> {
    const stop = await customers().subscribe("*", (e: RecordSubscription<RecordModel>) =>
      callback(e.action, customerFromRecord(e.record)),
    );
    return safeUnsubscribe(stop);
  },
};
