import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import type { RecordModel } from "pocketbase";
import { failure, newMember, signIn, startServer, type TestServer } from "./server";
import { expectBelowZeroQuestion, transferMovement } from "./fixtures";

// Registers move only with their movements, inside the movement's own write: whatever the pages
// send and however many terminals write at once, a balance is its initial balance plus the ins
// minus the outs, and the totals are their sums.
let server: TestServer;
let admin: PocketBase;
let boss: PocketBase; // every right
let manager: PocketBase; // cash.*, orders.edit, expenses.*; no payments.delete
let cashier: PocketBase; // sells; no cash right

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  boss = await newMember(server, admin, "boss@quenzo.test", {
    name: "Boss",
    role: "admin",
    role_key: "admin",
  });
  manager = await newMember(server, admin, "manager@quenzo.test", {
    name: "Manager",
    role: "custom",
    role_key: "manager",
  });
  cashier = await newMember(server, admin, "cashier@quenzo.test", {
    name: "Cashier",
    role: "cashier",
    role_key: "cashier",
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const cents = (n: number) => Math.round(n * 100);

async function register(initial: number, name = "Till"): Promise<string> {
  const r = await manager.collection("cash_registers").create({
    name,
    description: "",
    initial_balance: initial,
    current_balance: initial,
    is_active: true,
    accept: ["cash"],
  });
  return r.id;
}

async function figures(id: string) {
  const r = await admin.collection("cash_registers").getOne(id);
  return { balance: r.current_balance, in: r.total_in, out: r.total_out };
}

const movements = () => manager.collection("cash_transactions");

const moneyIn =
  (operation_type: string) =>
  (registerId: string, amount: number, extra: Record<string, unknown> = {}) => ({
    register_id: registerId,
    type: "encaissement",
    operation_type,
    amount,
    ...extra,
  });
const sale = moneyIn("sale");
// A member's own cash in: sales, refunds and payments are written by the server's routes.
const cashIn = moneyIn("manual_in");
function cashOut(registerId: string, amount: number) {
  return {
    register_id: registerId,
    type: "sortie",
    operation_type: "manual_out",
    amount,
  };
}

// The register's figures recomputed from every movement listed for it.
async function recomputed(id: string, initial: number) {
  const list = await admin.collection("cash_transactions").getFullList({
    filter: `register_id = "${id}" || transfer_register_id = "${id}"`,
  });
  let inC = 0;
  let outC = 0;
  for (const m of list) {
    const incoming =
      m.type === "encaissement" || (m.type === "transfert" && m.transfer_register_id === id);
    if (incoming) inC += cents(m.amount);
    else outC += cents(m.amount);
  }
  return {
    balance: (cents(initial) + inC - outC) / 100,
    in: inC / 100,
    out: outC / 100,
  };
}

describe("the ledger's edges", () => {
  it("an incoming 12.5 at 100 leaves 112.5, an outgoing one 87.5, each in its own total", async () => {
    const a = await register(100);
    await movements().create(cashIn(a, 12.5));
    expect(await figures(a)).toEqual({ balance: 112.5, in: 12.5, out: 0 });
    const b = await register(100);
    await movements().create({ ...cashOut(b, 12.5), type: "decaissement" });
    expect(await figures(b)).toEqual({ balance: 87.5, in: 0, out: 12.5 });
  });

  it("an outgoing movement above the balance is asked about, then taken and leaves it negative", async () => {
    const a = await register(10);
    await expectBelowZeroQuestion(movements().create(cashOut(a, 25.5)), {
      currentBalance: 10,
      amount: 25.5,
      resultingBalance: -15.5,
    });
    expect(await figures(a)).toEqual({ balance: 10, in: 0, out: 0 });
    // Down to exactly 0 needs no question.
    await movements().create(cashOut(a, 4));
    await movements().create({ ...cashOut(a, 21.5), negative_confirmed: true });
    expect((await figures(a)).balance).toBe(-15.5);
    // Already below zero, any further cash-out is asked about again; a card one is not.
    expect((await failure(movements().create(cashOut(a, 1)))).status).toBe(409);
    await movements().create({ ...cashOut(a, 1), payment_method: "card" });
    expect((await figures(a)).balance).toBe(-15.5);
  });

  it("a transfer above the source's balance is asked about, taken once agreed, and its delete restores both", async () => {
    const from = await register(100);
    const to = await register(20);
    await expectBelowZeroQuestion(movements().create(transferMovement(from, to, 100.01)), {
      currentBalance: 100,
      amount: 100.01,
      resultingBalance: -0.01,
    });
    expect(await figures(from)).toEqual({ balance: 100, in: 0, out: 0 });
    expect(await figures(to)).toEqual({ balance: 20, in: 0, out: 0 });
    expect(await movements().getFullList({ filter: `register_id = "${from}"` })).toHaveLength(0);

    // All of it needs no question.
    const whole = await movements().create(transferMovement(from, to, 100));
    expect(await figures(from)).toEqual({ balance: 0, in: 0, out: 100 });
    expect(await figures(to)).toEqual({ balance: 120, in: 100, out: 0 });
    // One record, seen by the destination through its transfer field.
    const seen = await movements().getFullList({
      filter: `transfer_register_id = "${to}"`,
    });
    expect(seen.map((m) => m.id)).toEqual([whole.id]);

    await movements().delete(whole.id);
    expect(await figures(from)).toEqual({ balance: 100, in: 0, out: 0 });
    expect(await figures(to)).toEqual({ balance: 20, in: 0, out: 0 });

    // The member's yes is stored with the transfer.
    const agreed = await movements().create(
      transferMovement(from, to, 100.01, { negative_confirmed: true }),
    );
    expect(agreed.negative_confirmed).toBe(true);
    expect(await figures(from)).toEqual({ balance: -0.01, in: 0, out: 100.01 });
    expect(await figures(to)).toEqual({ balance: 120.01, in: 100.01, out: 0 });
  });

  it("an edited transfer is asked about from the source as it stands after the undo", async () => {
    const from = await register(50);
    const to = await register(0);
    const t = await movements().create(transferMovement(from, to, 30));
    await movements().update(t.id, { amount: 50 });
    expect(await figures(from)).toEqual({ balance: 0, in: 0, out: 50 });
    expect(await figures(to)).toEqual({ balance: 50, in: 50, out: 0 });
    await expectBelowZeroQuestion(movements().update(t.id, { amount: 50.5 }), {
      currentBalance: 0,
      amount: 0.5,
      resultingBalance: -0.5,
    });
    expect(await figures(from)).toEqual({ balance: 0, in: 0, out: 50 });
    // A yes given on an earlier write does not carry over to this one.
    await movements().update(t.id, { amount: 50.5, negative_confirmed: true });
    expect(await figures(from)).toEqual({ balance: -0.5, in: 0, out: 50.5 });
    expect((await failure(movements().update(t.id, { amount: 51 }))).status).toBe(409);
    // A description edit, or one that gives some back, passes with the source below zero.
    await movements().update(t.id, { description: "float for the bar" });
    await movements().update(t.id, { amount: 50.25 });
    expect((await figures(from)).balance).toBe(-0.25);
    expect((await figures(to)).balance).toBe(50.25);
  });

  it("an expense's movement edited from 40 to 55 lowers the balance by 15 and raises total out by 15", async () => {
    const a = await register(200);
    // The expense's own movement is the server's: a member edits it only through the expense.
    const m = await admin.collection("cash_transactions").create({
      register_id: a,
      type: "decaissement",
      operation_type: "expense",
      related_expense_id: "exp000000000001",
      amount: 40,
      is_system_generated: false,
    });
    const before = await figures(a);
    expect((await failure(movements().update(m.id, { amount: 55 }))).status).toBe(403);
    await admin.collection("cash_transactions").update(m.id, { amount: 55 });
    const after = await figures(a);
    expect(after.balance - before.balance).toBe(-15);
    expect(after.out - before.out).toBe(15);
    expect(after).toEqual(await recomputed(a, 200));
    // Moved to another register, the old one gets it all back.
    const b = await register(0);
    await admin.collection("cash_transactions").update(m.id, { register_id: b });
    expect(await figures(a)).toEqual({ balance: 200, in: 0, out: 0 });
    expect(await figures(b)).toEqual({ balance: -55, in: 0, out: 55 });
  });

  it.each<[string, { type?: string; operation_type: string; is_system_generated: boolean }]>([
    ["a checkout sale", { operation_type: "sale", is_system_generated: true }],
    [
      "a refund",
      {
        type: "decaissement",
        operation_type: "refund",
        is_system_generated: true,
      },
    ],
  ])("%s written by the system is neither deleted nor changed by a member", async (_, extra) => {
    const a = await register(0);
    const m = await admin.collection("cash_transactions").create(sale(a, 9, extra));
    // One at a time: a refusal that lands before its await would count as unhandled.
    for (const attempt of [
      () => boss.collection("cash_transactions").delete(m.id),
      () => boss.collection("cash_transactions").update(m.id, { amount: 1 }),
    ]) {
      const refused = await failure(attempt());
      expect(refused.status).toBe(403);
      expect(refused.response.data.code).toBe("system_generated");
      expect(refused.response.message).toBe(
        "Cannot delete system-generated transactions (sales, refunds)",
      );
    }
    expect((await figures(a)).balance).toBe(extra.type === "decaissement" ? -9 : 9);
    // The server itself (a superuser) may, and the register follows.
    await admin.collection("cash_transactions").delete(m.id);
    expect(await figures(a)).toEqual({ balance: 0, in: 0, out: 0 });
  });

  it("a system customer payment is deleted by the server only, a manual cash-out by its member, each reversing the register", async () => {
    const a = await register(100);
    const pay = await admin.collection("cash_transactions").create(
      sale(a, 30, {
        operation_type: "payment",
        category: "CASH_IN",
        is_system_generated: true,
      }),
    );
    const out = await movements().create(cashOut(a, 20));
    expect(await figures(a)).toEqual({ balance: 110, in: 30, out: 20 });
    // A payment's movement leaves with its payment, through the routes: no member deletes it.
    for (const pb of [manager, boss])
      expect((await failure(pb.collection("cash_transactions").delete(pay.id))).status).toBe(403);
    expect((await figures(a)).balance).toBe(110);
    await admin.collection("cash_transactions").delete(pay.id);
    await movements().delete(out.id);
    expect(await figures(a)).toEqual({ balance: 100, in: 0, out: 0 });
  });

  it("the server stamps the three times and keeps only the methods the reports know", async () => {
    const a = await register(0);
    const m = await movements().create(
      cashIn(a, 1, {
        created: "2020-01-01 00:00:00.000Z",
        payment_method: "term",
      }),
    );
    expect(m.created.startsWith("2020")).toBe(false);
    expect(m.timestamp).toBe(m.created);
    expect(m.createdAt).toBe(m.created);
    expect(m.payment_method).toBe("");
    const card = await movements().create(cashIn(a, 1, { payment_method: "card" }));
    expect(card.payment_method).toBe("card");
  });

  it("amounts are kept to the cent", async () => {
    const a = await register(0);
    for (let i = 0; i < 3; i++) await movements().create(cashIn(a, 0.1));
    await movements().create(cashIn(a, 0.004));
    expect(await figures(a)).toEqual({ balance: 0.3, in: 0.3, out: 0 });
  });
});

describe("bad input is refused whole", () => {
  it.each([
    ["a negative amount", { amount: -1 }, "amount"],
    ["a non-numeric amount", { amount: "twelve" }, "amount"],
    ["an amount over 10^9", { amount: 1e9 + 1 }, "amount"],
    ["an unknown register", { register_id: "nosuchregister1" }, "register_id"],
    ["an unknown type", { type: "cash-in" }, "type"],
    [
      "a transfer without destination",
      { type: "transfert", operation_type: "transfer_out" },
      "transfer_register_id",
    ],
  ])("%s answers 400 naming the field and writes nothing", async (_, change, field) => {
    const a = await register(100);
    const refused = await failure(movements().create({ ...cashIn(a, 5), ...change }));
    expect(refused.status).toBe(400);
    expect(refused.response.data[field]).toBeDefined();
    expect(await figures(a)).toEqual({ balance: 100, in: 0, out: 0 });
    expect(
      await admin.collection("cash_transactions").getFullList({ filter: `register_id = "${a}"` }),
    ).toHaveLength(0);
  });

  it("a transfer to its own source is same_register, a transfer id used twice duplicate_transfer", async () => {
    const a = await register(100);
    const b = await register(0);
    const same = await failure(movements().create(transferMovement(a, a, 5)));
    expect(same.status).toBe(400);
    expect(same.response.data.code).toBe("same_register");
    expect(same.response.data.transfer_register_id).toBeDefined();
    await movements().create(
      transferMovement(a, b, 5, { transfer_tx_id: "TRANSFER-1700000000000" }),
    );
    const twice = await failure(
      movements().create(transferMovement(a, b, 5, { transfer_tx_id: "TRANSFER-1700000000000" })),
    );
    expect(twice.status).toBe(409);
    expect(twice.response.data.code).toBe("duplicate_transfer");
    expect(await figures(a)).toEqual({ balance: 95, in: 0, out: 5 });
  });

  it("balances and totals are read-only, an unchanged value passes, and a register starts at its initial balance", async () => {
    const a = await register(100);
    await movements().create(cashIn(a, 10));
    for (const change of [
      { current_balance: 1000 },
      { "current_balance+": 5 },
      { total_in: 0 },
      { total_out: 3 },
      { initial_balance: 50 },
    ]) {
      const refused = await failure(manager.collection("cash_registers").update(a, change));
      expect(refused.status).toBe(400);
      expect(refused.response.data.code).toBe("balance_read_only");
    }
    // Even the server's own account moves a balance only with a movement.
    expect(
      (await failure(admin.collection("cash_registers").update(a, { total_in: 1 }))).status,
    ).toBe(400);
    await manager.collection("cash_registers").update(a, {
      name: "Bar",
      current_balance: 110,
      total_in: 10,
      is_active: false,
    });
    expect(await figures(a)).toEqual({ balance: 110, in: 10, out: 0 });

    const opened = await manager
      .collection("cash_registers")
      .create({ name: "Terrace", initial_balance: 40 });
    expect([opened.current_balance, opened.total_in, opened.total_out]).toEqual([40, 0, 0]);
    const lying = await failure(
      manager
        .collection("cash_registers")
        .create({ name: "X", initial_balance: 40, current_balance: 90 }),
    );
    expect(lying.response.data.code).toBe("balance_read_only");
  });
});

describe("rights", () => {
  it("a cashier writes no balance, no sale movement and no transfer, and deletes no sale", async () => {
    const a = await register(100);
    const b = await register(0);
    const refusedWrite = await failure(
      cashier.collection("cash_registers").update(a, { current_balance: 0 }),
    );
    expect([400, 403, 404]).toContain(refusedWrite.status);
    expect([400, 403]).toContain(
      (await failure(cashier.collection("cash_registers").create({ name: "Mine" }))).status,
    );

    // The sale's movement comes with the sale, from the checkout route.
    const own = await failure(
      cashier.collection("cash_transactions").create(sale(a, 8, { category: "Vente" })),
    );
    expect(own.status).toBe(403);
    expect(own.response.data.code).toBe("forbidden");
    const m = await admin
      .collection("cash_transactions")
      .create(sale(a, 8, { is_system_generated: true, category: "Vente" }));
    expect((await figures(a)).balance).toBe(108);
    const refusedDelete = await failure(cashier.collection("cash_transactions").delete(m.id));
    expect(refusedDelete.status).toBe(403);
    expect(refusedDelete.response.data.code).toBe("system_generated");

    const refusedTransfer = await failure(
      cashier.collection("cash_transactions").create(transferMovement(a, b, 5)),
    );
    expect(refusedTransfer.status).toBe(403);
    expect(refusedTransfer.response.data.code).toBe("forbidden");
    expect(
      (await failure(cashier.collection("cash_transactions").create(cashOut(a, 5)))).status,
    ).toBe(403);
    expect(await figures(a)).toEqual({ balance: 108, in: 8, out: 0 });
    expect((await figures(b)).balance).toBe(0);
  });

  it("a member without cash.transaction.create neither edits nor deletes a cash-out; a sale's movement is edited by nobody", async () => {
    const a = await register(10);
    const out = await movements().create(cashOut(a, 4));
    for (const attempt of [
      () => cashier.collection("cash_transactions").update(out.id, { amount: 1 }),
      () => cashier.collection("cash_transactions").delete(out.id),
    ])
      expect((await failure(attempt())).status).toBe(403);
    await movements().update(out.id, { amount: 6 });
    expect(await figures(a)).toEqual({ balance: 4, in: 0, out: 6 });
    // A sale the server wrote without the system flag is still the sale's.
    const sold = await admin.collection("cash_transactions").create(sale(a, 4));
    for (const pb of [cashier, manager, boss])
      expect(
        (await failure(pb.collection("cash_transactions").update(sold.id, { amount: 1 }))).status,
      ).toBe(403);
    expect(await figures(a)).toEqual({ balance: 8, in: 4, out: 6 });
  });
});

describe("two terminals at once", () => {
  async function pool<T>(jobs: (() => Promise<T>)[], width: number) {
    const results: PromiseSettledResult<T>[] = [];
    let next = 0;
    await Promise.all(
      Array.from({ length: width }, async () => {
        while (next < jobs.length) {
          const job = jobs[next++];
          results.push(...(await Promise.allSettled([job()])));
        }
      }),
    );
    return results;
  }

  it("100 movements from each, with edits and deletes, leave balances and totals equal to their movements", async () => {
    const initial = 5000;
    const r1 = await register(initial, "One");
    const r2 = await register(initial, "Two");
    const terminals = [
      await signIn(server, "manager@quenzo.test"),
      await signIn(server, "boss@quenzo.test"),
    ];
    const run = async (pb: PocketBase, seed: number) => {
      const made: RecordModel[] = [];
      const jobs = Array.from({ length: 100 }, (_, i) => async () => {
        const amount = ((seed * 31 + i * 17) % 5000) / 100 + 0.01;
        const [here, there] = i % 2 ? [r1, r2] : [r2, r1];
        const body =
          i % 4 === 0
            ? cashIn(here, amount)
            : i % 4 === 1
              ? cashOut(here, amount)
              : transferMovement(here, there, amount);
        made.push(await pb.collection("cash_transactions").create(body));
      });
      await pool(jobs, 4);
      const edits = made
        .slice(0, 20)
        .map(
          (m, i) => () =>
            pb.collection("cash_transactions").update(m.id, { amount: m.amount + (i % 3) + 0.25 }),
        );
      const deletes = made
        .slice(20, 40)
        .map((m) => () => pb.collection("cash_transactions").delete(m.id));
      const settled = await pool<RecordModel | boolean>([...edits, ...deletes], 4);
      expect(settled.filter((s) => s.status === "rejected")).toEqual([]);
    };
    await Promise.all(terminals.map((pb, i) => run(pb, i + 1)));
    expect(await figures(r1)).toEqual(await recomputed(r1, initial));
    expect(await figures(r2)).toEqual(await recomputed(r2, initial));
    const left = await admin.collection("cash_transactions").getFullList({
      filter: `register_id = "${r1}" || register_id = "${r2}"`,
    });
    expect(left).toHaveLength(160);
  });

  it("two transfers of 60 from 100 at once: one passes, the other is asked about, never below zero", async () => {
    const from = await register(100);
    const to = await register(0);
    const other = await signIn(server, "boss@quenzo.test");
    const settled = await Promise.allSettled([
      movements().create(transferMovement(from, to, 60)),
      other.collection("cash_transactions").create(transferMovement(from, to, 60)),
    ]);
    expect(settled.filter((s) => s.status === "fulfilled")).toHaveLength(1);
    const refused = settled.find((s) => s.status === "rejected") as PromiseRejectedResult;
    expect(refused.reason.status).toBe(409);
    expect(refused.reason.response.data.code).toBe("register_negative");
    expect(await figures(from)).toEqual({ balance: 40, in: 0, out: 60 });
    expect(await figures(to)).toEqual({ balance: 60, in: 60, out: 0 });
  });
});

describe("POST /api/cash/tx-summary", () => {
  const initial = 250;
  let reg = "";
  let other = "";
  let listed: RecordModel[] = [];

  beforeAll(async () => {
    reg = await register(initial, "Summary");
    other = await register(1000, "Other");
    const day = (d: number, h: number) =>
      `2026-03-${String(d).padStart(2, "0")} ${String(h).padStart(2, "0")}:00:00.000Z`;
    const rows = [
      sale(reg, 12.5, {
        created: day(1, 9),
        payment_method: "cash",
        description: "Table 4",
      }),
      sale(reg, 30, {
        created: day(1, 12),
        payment_method: "card",
        description: "table 7",
      }),
      cashOut(reg, 7.25),
      {
        ...sale(reg, 40, { operation_type: "expense", payment_method: "cash" }),
        type: "decaissement",
      },
      transferMovement(reg, other, 20.1),
      transferMovement(other, reg, 99.99),
      sale(reg, 5, {
        operation_type: "payment",
        payment_method: "ewallet",
        description: "Account",
      }),
      sale(other, 1000, { description: "Table 4, elsewhere" }),
    ];
    const times = [
      day(1, 9),
      day(1, 12),
      day(2, 8),
      day(3, 18),
      day(4, 10),
      day(4, 11),
      day(5, 9),
      day(3, 1),
    ];
    // Two movements at the same time: the later id counts as the newer.
    rows.push(sale(reg, 1, { description: "tie" }));
    times.push(day(5, 9));
    for (const [i, body] of rows.entries())
      await admin.collection("cash_transactions").create({ ...body, created: times[i] });
    listed = await admin.collection("cash_transactions").getFullList({
      filter: `register_id = "${reg}" || transfer_register_id = "${reg}"`,
    });
  });

  type Body = {
    from?: string;
    to?: string;
    direction?: string;
    operation?: string;
    method?: string;
    search?: string;
  };

  function expected(body: Body) {
    const incoming = (m: RecordModel) =>
      m.type === "encaissement" || (m.type === "transfert" && m.transfer_register_id === reg);
    // The balance is the register's cash: a card or app movement leaves it as it is.
    const isCash = (m: RecordModel) => !m.payment_method || m.payment_method === "cash";
    const effect = (m: RecordModel) => (isCash(m) ? (incoming(m) ? 1 : -1) * cents(m.amount) : 0);
    const taken = (method: string) =>
      chosen
        .filter(
          (m) =>
            m.type === "encaissement" &&
            (method === "cash" ? isCash(m) : m.payment_method === method),
        )
        .reduce((s, m) => s + cents(m.amount), 0) / 100;
    const key = (m: RecordModel) => m.created + "|" + m.id;
    const chosen = listed.filter(
      (m) =>
        (!body.from || m.created >= body.from) &&
        (!body.to || m.created <= body.to) &&
        (body.direction !== "in" || m.type === "encaissement") &&
        (body.direction !== "out" || m.type === "decaissement" || m.type === "sortie") &&
        (!body.operation ||
          (body.operation === "transfer"
            ? ["transfer_in", "transfer_out", "transfer"].includes(m.operation_type)
            : m.operation_type === body.operation)) &&
        (!body.method || m.payment_method === body.method) &&
        (!body.search || m.description.toLowerCase().includes(body.search.toLowerCase())),
    );
    const inC = chosen.filter(incoming).reduce((s, m) => s + cents(m.amount), 0);
    const outC = chosen.filter((m) => !incoming(m)).reduce((s, m) => s + cents(m.amount), 0);
    const top = chosen.map(key).sort().pop();
    const atTop =
      top === undefined
        ? listed.reduce((s, m) => s + effect(m), cents(initial))
        : listed.filter((m) => key(m) <= top).reduce((s, m) => s + effect(m), cents(initial));
    return {
      totalIn: inC / 100,
      totalOut: outC / 100,
      net: (inC - outC) / 100,
      count: chosen.length,
      balanceAtTop: atTop / 100,
      takings: {
        cash: taken("cash"),
        card: taken("card"),
        ewallet: taken("ewallet"),
      },
      // The drawer's own cash, in and out: what moves its balance.
      cashIn:
        chosen.filter((m) => isCash(m) && incoming(m)).reduce((s, m) => s + cents(m.amount), 0) /
        100,
      cashOut:
        chosen.filter((m) => isCash(m) && !incoming(m)).reduce((s, m) => s + cents(m.amount), 0) /
        100,
    };
  }

  it.each<[string, Body]>([
    ["everything", {}],
    ["one day", { from: "2026-03-01 00:00:00.000Z", to: "2026-03-01 23:59:59.999Z" }],
    ["up to the third", { to: "2026-03-03 23:59:59.999Z" }],
    ["ins", { direction: "in" }],
    ["outs", { direction: "out" }],
    ["transfers", { operation: "transfer" }],
    ["sales", { operation: "sale" }],
    ["card", { method: "card" }],
    ["a search, any letter case", { search: " TABLE " }],
    ["nothing", { from: "2027-01-01 00:00:00.000Z" }],
  ])("%s matches the recomputation from the listed movements", async (_, body) => {
    const answer = await manager.send("/api/cash/tx-summary", {
      method: "POST",
      body: {
        registerId: reg,
        from: "",
        to: "",
        direction: "",
        operation: "",
        method: "",
        search: "",
        ...body,
      },
    });
    const want = expected({ ...body, search: body.search?.trim() });
    expect(answer).toEqual(want);
  });

  it("ISO times with a T are read as the stored ones", async () => {
    const answer = await manager.send("/api/cash/tx-summary", {
      method: "POST",
      body: {
        registerId: reg,
        from: "2026-03-04T00:00:00.000Z",
        to: "2026-03-04T23:59:59.999Z",
      },
    });
    expect(answer.count).toBe(2);
    expect(answer.totalIn).toBe(99.99);
    expect(answer.totalOut).toBe(20.1);
  });

  it.each([
    [{ registerId: "" }, "registerId"],
    [{ registerId: "nosuchregister1" }, "registerId"],
    [{ from: "yesterday" }, "from"],
    [{ direction: "sideways" }, "direction"],
    [{ search: 5 }, "search"],
  ])("bad input %j answers 400 naming the field", async (change, field) => {
    const refused = await failure(
      manager.send("/api/cash/tx-summary", {
        method: "POST",
        body: { registerId: reg, ...change },
      }),
    );
    expect(refused.status).toBe(400);
    expect(refused.response.data[field]).toBeDefined();
  });

  it("needs cash.view", async () => {
    const refused = await failure(
      cashier.send("/api/cash/tx-summary", {
        method: "POST",
        body: { registerId: reg },
      }),
    );
    expect(refused.status).toBe(403);
    expect(refused.response.error).toBe("forbidden");
  });
});

describe("deleting a register", () => {
  it("is refused while a movement names it in either field, and passes once none does", async () => {
    const source = await register(100);
    const destination = await register(0);
    const t = await movements().create(transferMovement(source, destination, 10));
    for (const id of [destination, source]) {
      const refused = await failure(manager.collection("cash_registers").delete(id));
      expect(refused.status).toBe(400);
      expect(refused.response.data.ri).toEqual({ cash_transactions: true });
      expect(refused.response.message).toContain(
        "cannot be deleted because it is still referenced",
      );
    }
    // The transfer kept its destination.
    expect((await admin.collection("cash_transactions").getOne(t.id)).transfer_register_id).toBe(
      destination,
    );
    await movements().delete(t.id);
    await manager.collection("cash_registers").delete(destination);
    await manager.collection("cash_registers").delete(source);
  });
});
