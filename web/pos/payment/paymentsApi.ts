import type { RecordModel, RecordSubscription } from "pocketbase";
import { endOfDay, startOfDay } from "date-fns";
import { createdBound, filterSafe, num, recordDate, text } from "../../shell/recordFields";
import { pb } from "../../shell/pb";
import { safeUnsubscribe } from "../../shell/sync/safeUnsubscribe";
import { localDay } from "../orders/orderFilter";
import type { Page } from "../orders/orderTypes";

export interface Payment {
  id: string;
  orderId: string;
  customerId: string;
  amount: number;
  method: string;
  status: string;
  reference: string;
  notes: string;
  createdAt: Date | undefined;
  updatedAt: Date | undefined;
  balance: number;
}

/** What a page writes; the data server sets a payment's `balance` itself. */
export interface PaymentWrite {
  orderId?: string | null;
  customerId?: string | null;
  amount: number;
  method: string;
  status?: string;
  reference?: string;
  notes?: string;
}

export interface CustomerPaymentFilters {
  from?: Date | string;
  to?: Date | string;
  method?: string;
  search?: string;
}

export function toPayment(r: RecordModel): Payment {
  return {
    id: r.id,
    orderId: text(r.order_id),
    customerId: text(r.customer_id),
    amount: num(r.amount),
    method: text(r.method),
    status: text(r.status),
    reference: text(r.reference),
    notes: text(r.notes),
    createdAt: recordDate(r.created),
    updatedAt: recordDate(r.updated),
    balance: num(r.balance),
  };
}

function paymentFields(p: PaymentWrite): Record<string, unknown> {
  return {
    order_id: p.orderId || "",
    customer_id: p.customerId || "",
    amount: num(p.amount),
    method: p.method,
    status: p.status ?? "completed",
    reference: p.reference ?? "",
    notes: p.notes ?? "",
  };
}

export function customerPaymentFilter(customerId: string, f: CustomerPaymentFilters = {}): string {
  const out = [pb.filter("customer_id = {:id}", { id: filterSafe(customerId) })];
  if (f.from) out.push(`created >= "${createdBound(startOfDay(localDay(f.from)))}"`);
  if (f.to) out.push(`created <= "${createdBound(endOfDay(localDay(f.to)))}"`);
  if (f.method && f.method !== "all") {
    out.push(pb.filter("method = {:m}", { m: filterSafe(f.method) }));
  }
  const search = filterSafe(f.search ?? "").trim();
  if (search) out.push(pb.filter("notes ~ {:s}", { s: search }));
  return out.join(" && ");
}

/** A customer's payment as the payments route takes it; `id` edits an existing one. */
export interface CustomerPaymentWrite {
  id?: string;
  customerId: string;
  orderId?: string;
  amount: number;
  method: string;
  registerId: string;
  note?: string;
}

export const CUSTOMER_PAYMENTS_ROUTE = "/api/customers/payments";
export const CUSTOMER_PAYMENTS_DELETE_ROUTE = "/api/customers/payments/delete";

const payments = () => pb.collection("payments");

export const paymentsApi = {
  /** The 500 most recent payments. */
  async getAll(): Promise<Payment[]> {
    const page = await payments().getList(1, 500, { sort: "-created", requestKey: null });
    return page.items.map(toPayment);
  },
  async getById(id: string): Promise<Payment> {
    return toPayment(await payments().getOne(id, { requestKey: null }));
  },
  async create(payment: PaymentWrite): Promise<Payment> {
    const body = { ...paymentFields(payment), created: new Date().toISOString() };
    return toPayment(await payments().create(body, { requestKey: null }));
  },
  async update(id: string, payment: PaymentWrite): Promise<Payment> {
    return toPayment(await payments().update(id, paymentFields(payment), { requestKey: null }));
  },
  async delete(id: string): Promise<void> {
    await payments().delete(id, { requestKey: null });
  },

  async getPageByCustomer(
    customerId: string,
    filters: CustomerPaymentFilters = {},
    page = 1,
    perPage = 25,
  ): Promise<Page<Payment>> {
    const result = await payments().getList(page, perPage, {
      filter: customerPaymentFilter(customerId, filters),
      sort: "-created,id",
      requestKey: null,
    });
    return {
      items: result.items.map(toPayment),
      page: result.page,
      perPage: result.perPage,
      totalItems: result.totalItems,
      totalPages: result.totalPages,
    };
  },

  /** Every payment of one customer, oldest first. */
  async listByCustomer(customerId: string): Promise<Payment[]> {
    const records = await payments().getFullList({
      filter: customerPaymentFilter(customerId),
      sort: "created,id",
      requestKey: null,
    });
    return records.map(toPayment);
  },

  async listByCustomerProjected(customerId: string, filters: CustomerPaymentFilters = {}) {
    const records = await payments().getFullList({
      filter: customerPaymentFilter(customerId, filters),
      fields: "id,amount,method,created",
      sort: "-created,id",
      requestKey: null,
    });
    return records.map((r) => ({
      id: r.id,
      amount: num(r.amount),
      method: text(r.method),
      created: recordDate(r.created),
    }));
  },

  /**
   * Writes a customer's payment, its cash movement and the linked order's paid figures in one
   * data-server transaction.
   */
  async saveCustomerPayment(input: CustomerPaymentWrite): Promise<Payment> {
    const answer = await pb.send<{ payment: RecordModel }>(CUSTOMER_PAYMENTS_ROUTE, {
      method: "POST",
      body: {
        ...(input.id ? { id: input.id } : {}),
        customerId: input.customerId,
        orderId: input.orderId ?? "",
        amount: input.amount,
        method: input.method,
        registerId: input.registerId,
        note: input.note ?? "",
      },
      requestKey: null,
    });
    return toPayment(answer.payment);
  },

  /** Every change of a payment, from any terminal; answers the subscription's stop. */
  async subscribe(callback: (action: string, payment: Payment) => void): Promise<() => void> {
    const stop = await payments().subscribe("*", (e: RecordSubscription<RecordModel>) =>
      callback(e.action, toPayment(e.record)),
    );
    return safeUnsubscribe(stop);
  },

  /** Removes the payment with its movement and recomputes the linked order, in one step. */
  async deleteCustomerPayment(id: string): Promise<void> {
    await pb.send(CUSTOMER_PAYMENTS_DELETE_ROUTE, {
      method: "POST",
      body: { id },
      requestKey: null,
    });
  },
};
