import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, post, startServer, type TestServer } from "./server";
import { expectBelowZeroQuestion, OFFICE_STAFF, signInMembers } from "./fixtures";

// An expense and its "expense" movement change in one write: the registers follow every edit and
// delete, whatever the page sends as author, and the history is the server's.
let server: TestServer;
let admin: PocketBase;
let manager: PocketBase; // expenses.*
let cashier: PocketBase; // no expense right
let categoryId: string;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ manager, cashier } = await signInMembers(server, admin, OFFICE_STAFF));
  categoryId = (
    await manager.collection("expense_categories").create({ name: "Utilities", is_active: true })
  ).id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

async function register(initial: number, name: string): Promise<string> {
  return (
    await manager
      .collection("cash_registers")
      .create({ name, initial_balance: initial, is_active: true })
  ).id;
}
const balance = async (id: string) =>
  (await admin.collection("cash_registers").getOne(id)).current_balance;
const movementsOf = (expenseId: string) =>
  admin
    .collection("cash_transactions")
    .getFullList({ filter: `related_expense_id = "${expenseId}"` });
const history = (expenseId: string) =>
  admin
    .collection("expense_audit_logs")
    .getFullList({ filter: `expense_id = "${expenseId}"`, sort: "created,id" });

function expense(sourceId: string, amount: number, extra: Record<string, unknown> = {}) {
  return {
    description: "Electricity",
    amount,
    date: "2026-03-05 10:00:00.000Z",
    category: categoryId,
    payment_method: "cash",
    reference: "",
    note: "",
    source_id: sourceId,
    ...extra,
  };
}

describe("an expense's movement", () => {
  it.each([
    ["right after it", 0],
    ["behind 600 newer movements", 600],
  ])("follows an edit from 40 on A to 55 on B, %s", async (_, newer) => {
    const a = await register(500, "A");
    const b = await register(500, "B");
    const e = await manager.collection("expenses").create(expense(a, 40));
    expect(await balance(a)).toBe(460);
    for (let i = 0; i < newer; i += 50)
      // Sales' movements, as the checkout route writes them.
      await admin.send("/api/batch", {
        method: "POST",
        body: {
          requests: Array.from({ length: 50 }, () => ({
            method: "POST",
            url: "/api/collections/cash_transactions/records",
            body: {
              register_id: b,
              type: "encaissement",
              operation_type: "sale",
              amount: 1,
            },
          })),
        },
      });

    const edited = await manager.collection("expenses").update(e.id, { amount: 55, source_id: b });
    expect(edited.is_edited).toBe(true);
    expect(edited.last_edited_at).not.toBe("");
    expect(await balance(a)).toBe(500);
    expect(await balance(b)).toBe(500 + newer - 55);
    const [movement, ...others] = await movementsOf(e.id);
    expect(others).toEqual([]);
    expect(movement).toMatchObject({
      register_id: b,
      type: "decaissement",
      operation_type: "expense",
      amount: 55,
      category: "Utilities",
      created_by: "Mona",
      is_system_generated: false,
    });
    expect(movement.description).toMatch(
      /^Expense: Electricity {2}\[UPDATED ON: \d{4}-\d\d-\d\dT.*\]$/,
    );

    await manager.collection("expenses").delete(e.id);
    expect(await balance(b)).toBe(500 + newer);
    expect(await movementsOf(e.id)).toEqual([]);
  });

  it("is asked about before a cash expense takes its register below zero", async () => {
    const a = await register(30, "Small float");
    await expectBelowZeroQuestion(manager.collection("expenses").create(expense(a, 45)), {
      currentBalance: 30,
      amount: 45,
      resultingBalance: -15,
    });
    expect(await balance(a)).toBe(30);
    // Paid by card, it leaves the drawer's cash alone and needs no question.
    await manager.collection("expenses").create(expense(a, 45, { payment_method: "card" }));
    const e = await manager
      .collection("expenses")
      .create(expense(a, 45, { negative_confirmed: true }));
    expect(await balance(a)).toBe(-15);
    // Raising it asks again; lowering it does not.
    const raised = await failure(manager.collection("expenses").update(e.id, { amount: 50 }));
    expect(raised.status).toBe(409);
    await manager.collection("expenses").update(e.id, { amount: 40 });
    expect(await balance(a)).toBe(-10);
  });

  it("is written with the expense, the author taken from the sign-in", async () => {
    const a = await register(100, "Forged");
    const e = await manager
      .collection("expenses")
      .create(expense(a, 12.5, { created_by: "Admin", last_edited_by: "Someone" }));
    expect(e).toMatchObject({
      created_by: "Mona",
      is_edited: false,
      last_edited_by: "",
    });
    const [movement] = await movementsOf(e.id);
    expect(movement).toMatchObject({
      description: "Expense: Electricity",
      amount: 12.5,
      created_by: "Mona",
    });
    expect(await balance(a)).toBe(87.5);
    // An edit keeps the first author and names the editor.
    const edited = await manager
      .collection("expenses")
      .update(e.id, { created_by: "Admin", note: "meter" });
    expect(edited).toMatchObject({
      created_by: "Mona",
      last_edited_by: "Mona",
    });
  });
});

describe("an expense's method", () => {
  it.each([
    // Paid from the drawer: the register's cash goes down.
    ["cash", "cash", 70, 0, 30],
    // No method named: cash, as the expense form pays.
    ["", "cash", 70, 0, 30],
    // Paid by card: the register's cash and its totals stay.
    ["card", "card", 100, 30, 0],
  ])(
    "%s: the movement carries %s and the drawer moves by cash only",
    async (method, carried, cashLeft, cardOut, drawerOut) => {
      const till = await register(100, "Method " + (method || "none"));
      const e = await manager
        .collection("expenses")
        .create(expense(till, 30, { payment_method: method }));
      const [movement] = await movementsOf(e.id);
      expect(movement.payment_method).toBe(carried);
      const r = await admin.collection("cash_registers").getOne(till);
      expect([r.current_balance, r.total_out]).toEqual([cashLeft, drawerOut]);
      const sales = await post(manager, "/api/reports/sales", {
        from: "2000-01-01T00:00:00.000Z",
        to: "2100-01-01T00:00:00.000Z",
        registerId: till,
        userName: "",
        methods: [],
      });
      expect(sales.status, JSON.stringify(sales.body)).toBe(200);
      expect(sales.body.drawer.cashOut).toBe(drawerOut);
      expect(cardOut + drawerOut).toBe(30);
    },
  );

  it("an edit from card to cash moves the drawer", async () => {
    const till = await register(100, "Method edit");
    const e = await manager
      .collection("expenses")
      .create(expense(till, 30, { payment_method: "card" }));
    expect(await balance(till)).toBe(100);
    await manager.collection("expenses").update(e.id, { payment_method: "cash" });
    const [movement, ...others] = await movementsOf(e.id);
    expect(others).toEqual([]);
    expect(movement.payment_method).toBe("cash");
    expect(await balance(till)).toBe(70);
  });
});

describe("an expense's history", () => {
  it("records creation, edits, receipt-only changes and deletion", async () => {
    const a = await register(100, "History");
    const e = await manager.collection("expenses").create(expense(a, 30, { reference: "Grid Co" }));
    await manager.collection("expenses").update(e.id, { amount: 35, reference: "Grid Ltd" });
    const file = () =>
      new File([new Uint8Array([37, 80, 68, 70])], "bill.pdf", {
        type: "application/pdf",
      });
    const form = new FormData();
    form.append("receipt", file());
    await manager.collection("expenses").update(e.id, form);
    const replace = new FormData();
    replace.append("receipt", file());
    await manager.collection("expenses").update(e.id, replace);
    await manager.collection("expenses").update(e.id, { receipt: null });
    await manager.collection("expenses").delete(e.id);

    const rows = await history(e.id);
    expect(rows.map((r) => [r.action_type, r.actor_name])).toEqual([
      ["expense_created", "Mona"],
      ["expense_edited", "Mona"],
      ["receipt_added", "Mona"],
      ["receipt_replaced", "Mona"],
      ["receipt_removed", "Mona"],
      ["expense_deleted", "Mona"],
    ]);
    expect(rows[0].before).toBeNull();
    expect(rows[0].snapshot).toMatchObject({
      amount: 30,
      recipient: "Grid Co",
      status: "paid",
      source_id: a,
    });
    expect(Object.keys(rows[0].snapshot).sort()).toEqual([
      "amount",
      "category",
      "date",
      "description",
      "note",
      "payment_method",
      "recipient",
      "source_id",
      "status",
    ]);
    expect(rows[1].before).toMatchObject({ amount: 30, recipient: "Grid Co" });
    expect(rows[1].snapshot).toMatchObject({
      amount: 35,
      recipient: "Grid Ltd",
    });
    expect(rows[5].snapshot).toBeNull();
    // Written by the server only.
    expect(
      (await failure(manager.collection("expense_audit_logs").create({ expense_id: e.id }))).status,
    ).toBe(403);
  });
});

describe("refusals", () => {
  it("needs the expense rights and a finite amount above 0", async () => {
    const a = await register(100, "Rights");
    // A create its rule refuses answers 400, as the SDK's server does.
    expect((await failure(cashier.collection("expenses").create(expense(a, 5)))).status).toBe(400);
    expect(
      (await failure(cashier.collection("expense_categories").create({ name: "Rent" }))).status,
    ).toBe(400);
    expect(await balance(a)).toBe(100);
    const e = await manager.collection("expenses").create(expense(a, 5));
    expect((await failure(cashier.collection("expenses").update(e.id, { amount: 6 }))).status).toBe(
      404,
    );
    expect((await failure(cashier.collection("expenses").delete(e.id))).status).toBe(404);
    for (const amount of [0, -3, "abc", 1e12]) {
      const err = await failure(
        manager.collection("expenses").create(expense(a, amount as number)),
      );
      expect([amount, err.status]).toEqual([amount, 400]);
    }
    const err = await failure(manager.collection("expenses").update(e.id, { amount: -1 }));
    expect(err.response.data.code).toBe("invalid_amount");
    expect(await balance(a)).toBe(95);
  });

  it("keeps a category or a register still named by an expense", async () => {
    const a = await register(100, "In use");
    const used = await manager.collection("expense_categories").create({ name: "Rent" });
    await manager.collection("expenses").create(expense(a, 5, { category: used.id }));
    const err = await failure(manager.collection("expense_categories").delete(used.id));
    expect(err.status).toBe(400);
    expect(err.response.data.ri).toBeTruthy();
    expect((await failure(manager.collection("cash_registers").delete(a))).status).toBe(400);
  });
});

describe("summary and creators", () => {
  it("sums the filtered expenses; today and month follow every filter but the range", async () => {
    const fresh = await startServer();
    try {
      const root = await fresh.admin();
      const mona = await newMember(fresh, root, "m@quenzo.test", {
        name: "Mona",
        role: "custom",
        role_key: "manager",
      });
      const zed = await newMember(fresh, root, "z@quenzo.test", {
        name: "Zed",
        role: "custom",
        role_key: "manager",
      });
      const till = (
        await mona.collection("cash_registers").create({ name: "T", initial_balance: 1000 })
      ).id;
      const food = (await mona.collection("expense_categories").create({ name: "Food" })).id;
      const rent = (await mona.collection("expense_categories").create({ name: "Rent" })).id;
      const add = (
        pb: PocketBase,
        amount: number,
        category: string,
        date: string,
        description = "x",
      ) =>
        pb.collection("expenses").create({ amount, category, date, source_id: till, description });
      await add(mona, 10.1, food, "2026-03-01 09:00:00.000Z", "Bread");
      await add(mona, 20.2, food, "2026-03-05 12:00:00.000Z", "Milk 100%");
      await add(zed, 50, rent, "2026-03-05 13:00:00.000Z", "March rent");
      await add(zed, 7, food, "2026-02-20 10:00:00.000Z", "Old bread");

      const day = {
        todayFrom: "2026-03-05T00:00:00.000Z",
        todayTo: "2026-03-05T23:59:59.999Z",
      };
      const month = {
        monthFrom: "2026-03-01T00:00:00.000Z",
        monthTo: "2026-03-31T23:59:59.999Z",
      };
      const cases: [Record<string, string>, Record<string, unknown>][] = [
        [
          { from: "2026-03-01T00:00:00.000Z", to: "2026-03-31T23:59:59.999Z" },
          {
            total: 80.3,
            count: 3,
            average: 26.77,
            today: 70.2,
            month: 80.3,
            largestCategory: { categoryId: rent, total: 50 },
          },
        ],
        [
          { categoryId: food },
          {
            total: 37.3,
            count: 3,
            average: 12.43,
            today: 20.2,
            month: 30.3,
            largestCategory: { categoryId: food, total: 37.3 },
          },
        ],
        [
          { createdBy: "Zed", from: "2026-03-02T00:00:00.000Z" },
          { total: 50, count: 1, today: 50, month: 50 },
        ],
        [{ search: "  bread " }, { total: 17.1, count: 2, today: 0, month: 10.1 }],
        [{ search: "100%" }, { total: 20.2, count: 1 }],
        [
          { search: '" OR 1=1 --' },
          {
            total: 0,
            count: 0,
            average: 0,
            largestCategory: { categoryId: "", total: 0 },
          },
        ],
        [{ attachment: "with" }, { count: 0 }],
        [{ attachment: "without" }, { count: 4 }],
      ];
      for (const [filter, expected] of cases) {
        const r = await post(zed, "/api/expenses/summary", {
          ...day,
          ...month,
          ...filter,
        });
        expect([filter, r.status, r.body]).toEqual([
          filter,
          200,
          expect.objectContaining(expected),
        ]);
      }
      expect(await zed.send("/api/expenses/creators", {})).toEqual({
        creators: ["Mona", "Zed"],
      });
      const anonymous = new (zed.constructor as typeof PocketBase)(fresh.url);
      expect((await post(anonymous, "/api/expenses/summary", {})).status).toBe(403);
    } finally {
      expect(await fresh.stop()).toBe(0);
    }
  });
});
