import { describe, expect, it } from "vitest";
import type { Customer } from "../../customers/useCustomerStore";
import { customerFacts, customerInitials, pickableCustomers } from "./tillCustomers";

const customer = (id: string, fields: Partial<Customer> = {}) =>
  ({ id, name: id, phone: "", status: "active", ...fields }) as Customer;

describe("customers on the till", () => {
  const all = [
    customer("Amina", { phone: "0555 12 34 56" }),
    customer("Bruno", { phone: "0661234567" }),
    customer("Gone", { status: "inactive", phone: "0555" }),
  ];

  it.each([
    ["", ["Amina", "Bruno"]],
    ["amI", ["Amina"]],
    ["12 34", ["Amina"]],
    ["1234", ["Bruno"]],
    ["0555", ["Amina"]],
    ["zzz", []],
  ])("query %j lists %j (active only, name or phone as text)", (query, names) => {
    expect(pickableCustomers(all, query).map((c) => c.name)).toEqual(names);
  });

  it("initials, with WC for the walk-in guest", () => {
    const initials = (name: string | null) => customerInitials(name, "WC");
    expect([initials("amina"), initials(""), initials(null)]).toEqual(["AM", "WC", "WC"]);
  });

  it.each([
    [
      "a default discount of 0 still shows",
      { defaultDiscount: 0 },
      { autoDiscount: 0, creditLimit: null, available: null, dueDays: null },
    ],
    [
      "credit with a limit: what is left, never below 0",
      { enableCredit: true, creditLimit: 100, currentBalance: 130, paymentDueDays: 30 },
      { autoDiscount: null, creditLimit: 100, available: 0, dueDays: 30 },
    ],
    [
      "unlimited credit shows no available amount",
      { enableCredit: true, isUnlimitedCredit: true, creditLimit: 0 },
      { autoDiscount: null, creditLimit: "unlimited", available: null, dueDays: null },
    ],
    [
      "a limit without the credit switch still counts",
      { creditLimit: 50, currentBalance: 20 },
      { autoDiscount: null, creditLimit: 50, available: 30, dueDays: null },
    ],
  ])("%s", (_, fields, expected) => {
    expect(
      customerFacts({ ...customer("c"), defaultDiscount: undefined, ...fields } as never),
    ).toMatchObject(expected);
  });
});
