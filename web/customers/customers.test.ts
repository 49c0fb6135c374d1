// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage } from "../shell/access/testing/fakeFetch";
import { customersApi, type CustomerRecord } from "./customersApi";
import { toStoreCustomer, useCustomerStore, type Customer } from "./useCustomerStore";
import { birthdayInRange, filterCustomers, pageWindow } from "./customerList";
import { savedClient, startValues, validateClient, withTag } from "./clientForm";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const SERVER_ONLY = [
  "current_balance",
  "loyalty_points",
  "loyalty_lifetime_earned",
  "loyalty_lifetime_redeemed",
  "loyalty_lifetime_expired",
  "loyalty_tier",
];

describe("customer writes", () => {
  it("an update never sends the balance or loyalty figures it was handed", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: { id: "c1" } }));
    await customersApi.update("c1", {
      name: "Lina",
      currentBalance: 900,
      loyaltyPoints: 50,
      loyaltyTier: "gold",
      openingBalance: 20,
    });
    const body = fetch.sent[0].body as Record<string, unknown>;
    for (const field of SERVER_ONLY) expect(body).not.toHaveProperty(field);
    expect(body).toMatchObject({ name: "Lina", opening_balance: 20, is_active: true });
    expect(body).not.toHaveProperty("avatar");
  });

  it("a create fills the defaults and writes no balance", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: { id: "c1" } }));
    await customersApi.create({ name: "Lina", avatar: "http://server/photo.jpg" });
    const body = fetch.sent[0].body as Record<string, unknown>;
    expect(body).toEqual({
      name: "Lina",
      is_active: true,
      opening_balance: 0,
      orders: 0,
      enable_credit: false,
      is_unlimited_credit: false,
    });
  });

  it.each<[string, unknown, (body: unknown) => void]>([
    [
      "a new file replaces the photo",
      new File(["img"], "me.png", { type: "image/png" }),
      (body) => {
        expect(body).toBeInstanceOf(FormData);
        expect(((body as FormData).get("avatar") as File).name).toBe("me.png");
        expect((body as FormData).get("name")).toBe("Lina");
      },
    ],
    ["null removes it", null, (body) => expect(body).toMatchObject({ avatar: null })],
    [
      "its address leaves it",
      "http://server/api/files/customers/c1/me.png",
      (body) => expect(body).not.toHaveProperty("avatar"),
    ],
  ])("avatar: %s", async (_name, avatar, check) => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: { id: "c1" } }));
    await customersApi.update("c1", { name: "Lina", avatar: avatar as File | string | null });
    check(fetch.sent[0].body);
  });

  it("a balance moves through the data server's delta route", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: { id: "c1", current_balance: 35 } }));
    const customer = await customersApi.updateBalance("c1", 15, "Counted again");
    expect([fetch.sent[0].method, fetch.sent[0].path, fetch.sent[0].body]).toEqual([
      "POST",
      "/api/customers/balance-delta",
      { customerId: "c1", delta: 15, reason: "Counted again" },
    ]);
    expect(customer.currentBalance).toBe(35);
  });
});

const record = (id: string, name: string): CustomerRecord => ({
  ...({} as CustomerRecord),
  id,
  name,
  isActive: true,
});

describe("the customer store", () => {
  beforeEach(() =>
    useCustomerStore.setState({ customers: [], isLoading: false, activeOps: 0, error: null }),
  );

  it("a customer read without its details takes the store's defaults", () => {
    expect(toStoreCustomer({ ...record("c1", "Lina"), isActive: false })).toMatchObject({
      phone: "",
      email: "",
      type: "regular",
      status: "inactive",
      companyName: "",
      priority: false,
      creditLimit: 0,
      currentBalance: 0,
      openingBalance: 0,
      loyaltyPoints: 0,
      loyaltyTier: "",
    });
  });

  it("stays loading until the last of overlapping operations ends", async () => {
    const ends: (() => void)[] = [];
    vi.spyOn(customersApi, "getAll").mockImplementation(
      () => new Promise((resolve) => ends.push(() => resolve([record("c1", "Lina")]))),
    );
    const first = useCustomerStore.getState().syncCustomers();
    const second = useCustomerStore.getState().syncCustomers();
    expect(useCustomerStore.getState()).toMatchObject({ activeOps: 2, isLoading: true });
    ends[0]();
    await first;
    expect(useCustomerStore.getState()).toMatchObject({ activeOps: 1, isLoading: true });
    ends[1]();
    await second;
    expect(useCustomerStore.getState()).toMatchObject({ activeOps: 0, isLoading: false });
  });

  it("realtime changes replace by id, put a newcomer first and drop a deletion", async () => {
    let push: (action: string, c: CustomerRecord) => void = () => {};
    vi.spyOn(customersApi, "subscribe").mockImplementation(async (callback) => {
      push = callback;
      return () => {};
    });
    useCustomerStore.setState({
      customers: [toStoreCustomer(record("c1", "Lina")), toStoreCustomer(record("c2", "Omar"))],
    });
    await useCustomerStore.getState().subscribeToCustomers();
    push("update", record("c2", "Omar B."));
    push("create", record("c3", "Zed"));
    push("delete", record("c1", "Lina"));
    expect(useCustomerStore.getState().customers.map((c) => c.name)).toEqual(["Zed", "Omar B."]);
  });

  it.each([
    ["a referenced customer is not logged", { ri: { orders: true } }, false],
    ["any other refusal is logged", {}, true],
  ])("%s", async (_name, data, logged) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const fetch = installFakeFetch();
    fetch.answerWith((req) =>
      req.method === "DELETE"
        ? { status: 400, body: { message: "Refused.", data } }
        : { status: 200, body: listPage([]) },
    );
    await expect(useCustomerStore.getState().deleteCustomer("c1")).rejects.toMatchObject({
      status: 400,
    });
    expect(error.mock.calls.length > 0).toBe(logged);
    expect(useCustomerStore.getState()).toMatchObject({ error: "Refused.", activeOps: 0 });
  });
});

describe("customer list", () => {
  const customer = (name: string, birthDate = "", phone = "") =>
    ({ id: name, name, phone, birthDate, status: "active" }) as unknown as Customer;

  it.each([
    ["2026-12-31", true],
    ["1990-01-05", true],
    ["2001-01-15", false],
    ["", false],
  ])("a birthday range from 20 Dec to 10 Jan: %s → %s", (birth, inside) => {
    expect(birthdayInRange(birth, new Date(2026, 11, 20), new Date(2027, 0, 10))).toBe(inside);
  });

  it("searches names without case and phones as typed, and leaves out birthdays outside a range", () => {
    const list = [customer("Ana", "1990-03-05", "0555"), customer("Bob", "", "0666")];
    expect(filterCustomers(list, "ANA").map((c) => c.id)).toEqual(["Ana"]);
    expect(filterCustomers(list, "066").map((c) => c.id)).toEqual(["Bob"]);
    const march = { from: new Date(2026, 2, 1), to: new Date(2026, 2, 31) };
    expect(filterCustomers(list, "", march).map((c) => c.id)).toEqual(["Ana"]);
    expect(filterCustomers(list, "", { from: march.from }).map((c) => c.id)).toEqual([
      "Ana",
      "Bob",
    ]);
  });

  it("pages 25 matches by 10: page 3 shows 21 to 25 of 25 and is the last", () => {
    expect(pageWindow(3, 25)).toEqual({ start: 21, end: 25, pages: 3 });
    expect(pageWindow(1, 0)).toEqual({ start: 0, end: 0, pages: 1 });
  });
});

describe("customer form", () => {
  const t = (_key: string, fallback: string) => fallback;
  it.each([
    [{ name: "  ", phone: "1" }, { name: "Full Name is required" }],
    [{ name: "A", phone: "" }, { phone: "Phone Number is required" }],
    [
      { name: "A", phone: "1", type: "corporate", enableCredit: true, creditLimit: 0 },
      { creditLimit: "Credit limit must be greater than 0" },
    ],
    [{ name: "A", phone: "1", enableCredit: true, isUnlimitedCredit: true }, {}],
  ])("%j", (values, errors) => {
    expect(validateClient({ ...startValues(), ...values }, t)).toEqual(errors);
  });

  it("gives a new customer a stand-in id and keeps an existing one's", () => {
    const now = new Date(1_700_000_000_000);
    expect(savedClient({ ...startValues(), name: "A" }, now)).toMatchObject({
      id: "1700000000000",
      orders: 0,
      tags: [],
      lastUpdated: now.toISOString(),
    });
    expect(savedClient({ ...startValues(), id: "abc" }, now).id).toBe("abc");
  });

  it("adds a trimmed tag once and ignores blanks", () => {
    expect(withTag(["vip"], " vip ")).toEqual(["vip"]);
    expect(withTag(["vip"], "   ")).toEqual(["vip"]);
    expect(withTag(["vip"], " late ")).toEqual(["vip", "late"]);
  });
});
