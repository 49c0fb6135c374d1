// The records most suites start from: signed-in members, cash registers and customers, made
// the same way everywhere so a suite's set-up reads as a list of who and what it needs.
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, expect } from "vitest";
import { failure, newMember, startServer, type TestServer } from "./server";

/** A 2x2 PNG, for pictures and file fields. */
export const TINY_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAwMDAwMDAAAANBAEAGF8mBQAAAABJRU5ErkJggg==",
  "base64",
);

/** Collection rules that let every caller list, view, create, update and delete. */
export const OPEN_RULES = {
  listRule: "",
  viewRule: "",
  createRule: "",
  updateRule: "",
  deleteRule: "",
};

/** A random id in the data server's own alphabet and length. */
export const recordId = () =>
  Array.from(
    { length: 15 },
    () => "abcdefghijklmnopqrstuvwxyz0123456789"[Math.floor(Math.random() * 36)],
  ).join("");

export interface MemberSpec {
  email: string;
  name: string;
  role_key: string;
  /** The stored role; "custom" unless one of the built-in ones is meant. */
  role?: string;
  permission_overrides?: { grant: string[]; revoke: string[] };
}

/** The till's usual staff: an owner, two cashiers and a waiter. */
export const TILL_STAFF = {
  owner: { email: "owner@quenzo.test", name: "Olga", role_key: "owner" },
  cashier: { email: "cashier@quenzo.test", name: "Carl", role_key: "cashier" },
  cashier2: {
    email: "cashier2@quenzo.test",
    name: "Cora",
    role_key: "cashier",
  },
  waiter: { email: "waiter@quenzo.test", name: "Walt", role_key: "waiter" },
} satisfies Record<string, MemberSpec>;

/** The back office: a manager, and a cashier with the built-in cashier role. */
export const OFFICE_STAFF = {
  manager: { email: "manager@quenzo.test", name: "Mona", role_key: "manager" },
  cashier: {
    email: "cashier@quenzo.test",
    name: "Carl",
    role_key: "cashier",
    role: "cashier",
  },
} satisfies Record<string, MemberSpec>;

/** A cashier granted product edits beyond the role. */
export const PRODUCT_EDITING_CASHIER = {
  email: "cashier@quenzo.test",
  name: "Cashier",
  role_key: "cashier",
  permission_overrides: { grant: ["products.items.edit"], revoke: [] },
} satisfies MemberSpec;

/** Creates the member and answers a client signed in as them. */
export function signInMember(
  server: TestServer,
  admin: PocketBase,
  { email, role = "custom", ...fields }: MemberSpec,
): Promise<PocketBase> {
  return newMember(server, admin, email, { role, ...fields });
}

/** Creates each member in turn and answers a client signed in as each. */
export async function signInMembers<K extends string>(
  server: TestServer,
  admin: PocketBase,
  members: Record<K, MemberSpec>,
): Promise<Record<K, PocketBase>> {
  const clients = {} as Record<K, PocketBase>;
  for (const key of Object.keys(members) as K[])
    clients[key] = await signInMember(server, admin, members[key]);
  return clients;
}

/**
 * A data server for one file's tests with `members` signed in on it: started before the file's
 * tests and stopped, cleanly, after them. Its members are there once the file's own set-up runs.
 */
export function serverWithStaff<K extends string>(
  members: Record<K, MemberSpec>,
): { server: TestServer; admin: PocketBase } & Record<K, PocketBase> {
  const suite = {} as { server: TestServer; admin: PocketBase } & Record<K, PocketBase>;
  beforeAll(async () => {
    const server = await startServer();
    const admin = await server.admin();
    Object.assign(suite, { server, admin }, await signInMembers(server, admin, members));
  });
  afterAll(async () => {
    expect(await suite.server.stop()).toBe(0);
  });
  return suite;
}

/** One product called `name` at each of `prices`, made before the file's tests; answers the dish at a price. */
export function dishesAt(suite: { admin: PocketBase }, name: string, prices: number[]) {
  const dishes = new Map<number, { id: string; name: string; price: number }>();
  beforeAll(async () => {
    for (const price of prices) {
      const p = await suite.admin.collection("products").create({ name, price });
      dishes.set(price, { id: p.id, name, price });
    }
  });
  return (price: number) => dishes.get(price)!;
}

/** A register of its own name with the given opening balance; answers its id. */
export async function newRegister(
  pb: PocketBase,
  initial: number,
  fields: Record<string, unknown> = {},
): Promise<string> {
  const register = await pb.collection("cash_registers").create({
    name: "Till " + recordId(),
    initial_balance: initial,
    ...fields,
  });
  return register.id;
}

/** A movement of `amount` from one register to another, as the till writes a transfer. */
export const transferMovement = (
  from: string,
  to: string,
  amount: number,
  extra: Record<string, unknown> = {},
) => ({
  register_id: from,
  transfer_register_id: to,
  type: "transfert",
  operation_type: "transfer_out",
  amount,
  category: "Transfert",
  is_system_generated: true,
  ...extra,
});

/** A register's stored balance. */
export const storedRegisterBalance = async (pb: PocketBase, id: string) =>
  (await pb.collection("cash_registers").getOne(id)).current_balance as number;

/** A table of its own name, free unless `fields` says otherwise; answers its id. */
export async function newTable(
  pb: PocketBase,
  fields: Record<string, unknown> = {},
): Promise<string> {
  const table = await pb.collection("tables").create({
    name: "T" + recordId().slice(0, 4),
    status: "available",
    ...fields,
  });
  return table.id;
}

/** A customer with a name and phone of their own; answers its id. */
export async function newCustomer(
  pb: PocketBase,
  fields: Record<string, unknown> = {},
): Promise<string> {
  const customer = await pb.collection("customers").create({
    name: "Nadia " + recordId().slice(0, 4),
    phone: String(Math.random()).slice(2, 12),
    ...fields,
  });
  return customer.id;
}

/** A customer's stored account balance. */
export const storedCustomerBalance = async (pb: PocketBase, id: string) =>
  (await pb.collection("customers").getOne(id)).current_balance as number;

/** A takeaway order of one `line`, as the till sends it with a checkout. */
export const takeawayOrder = (
  line: { id: string; name: string; price: number },
  fields: Record<string, unknown> = {},
) => ({
  items: [{ id: line.id, name: line.name, quantity: 1, basePrice: line.price }],
  order_type: "takeaway",
  subtotal: line.price,
  total: line.price,
  source: "POS",
  ...fields,
});

/**
 * The body of the till's checkout (`/api/pos/checkout`): a new order under ids of its own, paid
 * now and not on term, with no customer, promotions or translated texts, unless `sale` says so.
 */
export const checkoutBody = (
  sale: { order: Record<string, unknown>; registerId: string } & Record<string, unknown>,
) => ({
  checkoutId: recordId(),
  orderId: recordId(),
  create: true,
  tenders: [],
  tip: 0,
  term: false,
  dueDate: "",
  customerId: "",
  promotionIds: [],
  sessionId: "client-1",
  texts: {},
  ...sale,
});

/**
 * Makes the kitchen one that works from a display: the display has moved a card off `new`.
 * Until then the server takes the kitchen for one that only prints.
 */
export async function kitchenWithDisplay(admin: PocketBase) {
  const card = await admin.collection("kitchen_dispatches").create({
    id: recordId(),
    items: [{ cartId: "display-check", name: "Soup", quantity: 1 }],
    status: "new",
    timestamp: new Date().toISOString(),
  });
  await admin.collection("kitchen_dispatches").update(card.id, { status: "preparing" });
}

/**
 * A cash write the member must first agree to: refused with 409 `register_negative` and the
 * figures of the question (the register's balance, the amount it takes, where it would end).
 */
export async function expectBelowZeroQuestion(
  write: Promise<unknown>,
  figures: { currentBalance: number; amount: number; resultingBalance: number },
): Promise<void> {
  const asked = await failure(write);
  expect(asked.status).toBe(409);
  expect(asked.response.data).toMatchObject({
    code: "register_negative",
    ...figures,
  });
}
