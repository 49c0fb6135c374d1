// The records most suites start from: signed-in members, cash registers and customers, made
// the same way everywhere so a suite's set-up reads as a list of who and what it needs.
import type PocketBase from "pocketbase";
import { newMember, type TestServer } from "./server";

/** A random id in the data server's own alphabet and length. */
export const recordId = () =>
  Array.from(
    { length: 15 },
    () =>
      "abcdefghijklmnopqrstuvwxyz0123456789"[Math.floor(Math.random() * 36)],
  ).join("");

export interface MemberSpec {
  email: string;
  name: string;
  role_key: string;
  /** The stored role; "custom" unless one of the built-in ones is meant. */
  role?: string;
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

/** Creates each member in turn and answers a client signed in as each. */
export async function signInMembers<K extends string>(
  server: TestServer,
  admin: PocketBase,
  members: Record<K, MemberSpec>,
): Promise<Record<K, PocketBase>> {
  const clients = {} as Record<K, PocketBase>;
  for (const key of Object.keys(members) as K[]) {
    const { email, role = "custom", ...fields } = members[key];
    clients[key] = await newMember(server, admin, email, { role, ...fields });
  }
  return clients;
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

/** A register's stored balance. */
export const storedRegisterBalance = async (pb: PocketBase, id: string) =>
  (await pb.collection("cash_registers").getOne(id)).current_balance as number;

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
