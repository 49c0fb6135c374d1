import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { failure, newMember, post, startServer, type TestServer } from "./server";
import {
  checkoutBody,
  newCustomer,
  newRegister,
  storedRegisterBalance,
  takeawayOrder,
  transferMovement,
} from "./fixtures";

// A drawer's shift: opened with its float, followed through cash in, sales and cash out, closed
// once with a count and its difference, from any terminal.
let server: TestServer;
let admin: PocketBase;
let lead: PocketBase;
let lead2: PocketBase;
let cashier: PocketBase;
let waiter: PocketBase;
let manager: PocketBase;
let closer: PocketBase;

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await admin.collection("roles").create({
    key: "shift_lead",
    name: "Shift lead",
    grants: [
      "sales.complete_sale",
      "cash.view",
      "cash.opening_balance.edit",
      "cash.transaction.create",
      "cash.shift.close",
    ],
  });
  const role = (role_key: string, name: string) => ({
    name,
    role: "custom",
    role_key,
  });
  lead = await newMember(server, admin, "lead@quenzo.test", role("shift_lead", "Lina"));
  lead2 = await newMember(server, admin, "lead2@quenzo.test", role("shift_lead", "Leo"));
  cashier = await newMember(server, admin, "cashier@quenzo.test", role("cashier", "Carl"));
  waiter = await newMember(server, admin, "waiter@quenzo.test", role("waiter", "Walt"));
  manager = await newMember(server, admin, "manager@quenzo.test", role("manager", "Mona"));
  // Saves closures but may not change the opening cash.
  await admin.collection("roles").create({
    key: "closer",
    name: "Closer",
    grants: ["reports.z_report.view", "reports.z_report.closures.manage"],
  });
  closer = await newMember(server, admin, "closer@quenzo.test", role("closer", "Cleo"));
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const register = (initial = 0) => newRegister(admin, initial, { accept: ["cash", "card"] });
const balanceOf = (id: string) => storedRegisterBalance(admin, id);

const openShift = (pb: PocketBase, registerId: string, openingBalance: unknown) =>
  post(pb, "/api/cash/sessions/open", { registerId, openingBalance });
const move = (pb: PocketBase, sessionId: string, direction: string, amount: unknown, reason = "") =>
  post(pb, "/api/cash/sessions/movement", {
    sessionId,
    direction,
    amount,
    reason,
  });
const closeShift = (pb: PocketBase, sessionId: string, countedCash: unknown) =>
  post(pb, "/api/cash/sessions/close", { sessionId, countedCash });
const figures = (pb: PocketBase, sessionId: string) =>
  post(pb, "/api/cash/sessions/figures", { sessionId });

// A line of the catalogue's own product, at its price, as the till sells it.
const tagineAt = async (price: number) =>
  (await admin.collection("products").create({ name: "Tagine", price })).id;

const sell = async (pb: PocketBase, registerId: string, total: number, method = "cash") =>
  post(
    pb,
    "/api/pos/checkout",
    checkoutBody({
      order: takeawayOrder(
        { id: await tagineAt(total), name: "Tagine", price: total },
        { customer_name: "Walk-in Customer" },
      ),
      tenders: [{ method, amount: total }],
      registerId,
    }),
  );

describe("a cash shift", () => {
  it("follows the float, cash in, sales and cash out to the cent and closes 2.00 short", async () => {
    const till = await register(0);
    const opened = await openShift(lead, till, 100);
    expect(opened.status).toBe(200);
    const session = opened.body.session;
    expect(session).toMatchObject({
      register_id: till,
      status: "open",
      opened_by_name: "Lina",
      opening_float: 100,
    });
    // The float is the register's opening movement, which the cash screen cannot delete.
    const float = await admin.collection("cash_transactions").getOne(session.opening_movement_id);
    expect(float).toMatchObject({
      register_id: till,
      type: "encaissement",
      operation_type: "manual_in",
      amount: 100,
      session_id: session.id,
      is_system_generated: true,
    });
    expect(await balanceOf(till)).toBe(100);

    expect((await move(lead, session.id, "in", 20.5, "Change")).status).toBe(200);
    expect((await sell(lead, till, 25)).status).toBe(200);
    // A card sale on the same register never enters the drawer.
    expect((await sell(lead, till, 40, "card")).status).toBe(200);
    const out = await move(lead, session.id, "out", 10.1, "Bread");
    expect(out.status).toBe(200);
    expect(out.body.movement).toMatchObject({
      type: "sortie",
      operation_type: "manual_out",
      amount: 10.1,
      reason: "Bread",
    });

    const live = await figures(lead2, session.id);
    expect(live.body.figures).toMatchObject({
      openingBalance: 100,
      cashSales: 25,
      cashIn: 20.5,
      cashOut: 10.1,
      expectedCash: 135.4,
    });

    const closed = await closeShift(lead2, session.id, 133.4);
    expect(closed.status).toBe(200);
    expect(closed.body.session).toMatchObject({
      status: "closed",
      closed_by_name: "Leo",
      expected: 135.4,
      counted: 133.4,
      difference: -2,
      cash_sales: 25,
      cash_in: 20.5,
      cash_out: 10.1,
    });
    const z = closed.body.session.z_snapshot;
    expect(z).toMatchObject({
      type: "Z",
      reportNumber: session.id,
      startTime: session.opened_at,
      payments: { cash: 25, card: 40, ewallet: 0 },
      cashDrawer: {
        openingBalance: 100,
        cashIn: 20.5,
        cashOut: 10.1,
        expectedCash: 135.4,
        actualCash: 133.4,
        difference: -2,
      },
      stats: { totalOrders: 2 },
    });
    expect(z.endTime).toBe(closed.body.session.closed_at);
    // The register follows the count (the card sale stays out of it): the shortfall is squared
    // by a "closing_difference" movement, which a day's expected cash leaves out, so it shows on
    // the shift and in its day, never again at the next opening.
    expect(await balanceOf(till)).toBe(133.4);

    // Closed once: a second close, a late movement and its figures keep what was stored.
    expect(await closeShift(lead, session.id, 135.4)).toMatchObject({
      status: 409,
      body: { data: { error: "session_closed" } },
    });
    expect((await move(lead, session.id, "in", 5)).status).toBe(409);
    expect((await figures(lead, session.id)).body.figures.expectedCash).toBe(135.4);
    // The register opens again.
    expect((await openShift(lead, till, 0)).status).toBe(200);
  });

  it("refuses bad amounts with 400 and missing rights with Access Denied", async () => {
    const till = await register();
    for (const amount of [-1, "", "12", null, undefined])
      expect(await openShift(lead, till, amount)).toMatchObject({
        status: 400,
        body: { data: { error: "invalid_amount" } },
      });
    expect((await openShift(waiter, till, 50)).status).toBe(403);
    // A cashier opens the drawer with its float, but neither moves cash nor closes the shift.
    const opened = await openShift(cashier, till, 50);
    expect(opened.status).toBe(200);
    const id = opened.body.session.id;
    for (const amount of [0, -5, "", "7"])
      expect((await move(lead, id, "out", amount)).status).toBe(400);
    expect((await move(lead, id, "sideways", 5)).status).toBe(400);
    const refused = await move(cashier, id, "in", 5);
    expect(refused.status).toBe(403);
    const denied = await closeShift(cashier, id, 50);
    expect(denied.status).toBe(403);
    expect(denied.body.message).toMatch(/^Access Denied/);
    for (const counted of [-0.01, "", "50"])
      expect((await closeShift(lead, id, counted)).status).toBe(400);
    // Nobody writes a shift through the records API.
    await failure(
      cashier.collection("cash_sessions").create({ register_id: till, status: "open" }),
    );
    expect(
      (await failure(lead.collection("cash_sessions").update(id, { expected: 0 }))).status,
    ).toBeGreaterThanOrEqual(400);
    expect((await closeShift(lead, id, 50)).body.session.difference).toBe(0);
  });

  it("lets one of two terminals opening the same register at once win; the other gets 409", async () => {
    for (let round = 0; round < 5; round++) {
      const till = await register();
      const answers = await Promise.all([openShift(lead, till, 100), openShift(lead2, till, 80)]);
      const statuses = answers.map((a) => a.status).sort();
      expect(statuses).toEqual([200, 409]);
      const lost = answers.find((a) => a.status === 409)!;
      expect(lost.body.data.error).toBe("session_open");
      expect(lost.body.message).toBe("This register already has an open cash session.");
      const open = await admin
        .collection("cash_sessions")
        .getFullList({ filter: `register_id = "${till}"` });
      expect(open).toHaveLength(1);
      // Only the winner's float reached the register.
      expect(await balanceOf(till)).toBe(open[0].opening_float);
    }
  });

  it("keeps a close racing a sale and a second close right", async () => {
    for (let round = 0; round < 5; round++) {
      const till = await register();
      const id = (await openShift(lead, till, 50)).body.session.id;
      const [closed, sold, second] = await Promise.all([
        closeShift(lead, id, 50),
        sell(lead2, till, 30),
        closeShift(lead2, id, 80),
      ]);
      expect(sold.status).toBe(200);
      const winner = [closed, second].filter((a) => a.status === 200);
      expect(winner).toHaveLength(1);
      expect([closed, second].find((a) => a.status !== 200)!.body.data.error).toBe(
        "session_closed",
      );
      const session = winner[0].body.session;
      const movement = (
        await admin.collection("cash_transactions").getFullList({
          filter: `related_order_id = "${sold.body.order.id}"`,
        })
      )[0];
      // The sale is the shift's exactly when it was written before the close (within the same
      // millisecond either order holds).
      if (movement.created === session.closed_at) expect([50, 80]).toContain(session.expected);
      else expect(session.expected).toBe(movement.created < session.closed_at ? 80 : 50);
      expect(session.difference).toBe(session.counted - session.expected);
      // The close squares the register to the count; a sale after it adds on.
      expect(await balanceOf(till)).toBe(
        session.expected === 80 ? session.counted : session.counted + 30,
      );
    }
  });

  it("counts an expense, a supplier and transfers paid from the drawer as the register's balance does", async () => {
    const till = await register();
    const other = await register(100);
    const id = (await openShift(lead, till, 30)).body.session.id;
    const movements = admin.collection("cash_transactions");
    const paidOut = (operation_type: string, amount: number, payment_method = "") =>
      movements.create({
        register_id: till,
        type: "decaissement",
        operation_type,
        amount,
        payment_method,
        is_system_generated: false,
      });
    const carried = (from: string, to: string, amount: number) =>
      movements.create(transferMovement(from, to, amount));
    await paidOut("expense", 7.25);
    await paidOut("payment", 3.1);
    // Paid by card, an expense never leaves the drawer.
    await paidOut("expense", 50, "card");
    await carried(till, other, 10);
    await carried(other, till, 4.5);
    expect((await sell(lead, till, 12)).status).toBe(200);

    const live = (await figures(lead, id)).body.figures;
    expect(live).toMatchObject({
      openingBalance: 30,
      cashSales: 12,
      cashIn: 4.5,
      cashOut: 20.35,
      expectedCash: 26.15,
    });
    expect(await balanceOf(till)).toBe(26.15);
    const closed = (await closeShift(lead2, id, 26.15)).body.session;
    expect(closed).toMatchObject({
      expected: 26.15,
      counted: 26.15,
      difference: 0,
    });
  });

  it("closes a shift left open over midnight with its whole range", async () => {
    const till = await register();
    const id = (await openShift(lead, till, 40)).body.session.id;
    const yesterday = new Date(Date.now() - 86_400_000);
    yesterday.setUTCHours(22, 30, 0, 0);
    const from = yesterday.toISOString().replace("T", " ");
    await admin.collection("cash_sessions").update(id, { opened_at: from });
    expect((await sell(lead, till, 12.25)).status).toBe(200);
    const closed = (await closeShift(lead, id, 52.25)).body.session;
    expect(closed).toMatchObject({ expected: 52.25, difference: 0 });
    expect(closed.z_snapshot.startTime).toBe(from);
  });
});

// The float is the cash counted into the drawer when a shift opens: the register moves only by
// what it differs from the register's cash (to or from the safe, a movement of the day), and the
// day's closure opens with the register's cash at its start.
describe("a term sale on the shift's Z", () => {
  it("counts a sale on account that took no tender on the register it was rung up on, and on no other", async () => {
    const front = await register(0);
    const bar = await register(0);
    const [onFront, onBar] = [await openShift(lead, front, 0), await openShift(lead2, bar, 0)];
    const guest = await newCustomer(admin, {
      enable_credit: true,
      is_unlimited_credit: true,
    });
    // Rung up as the till sends it: the catalogue's product, stamped with the time of sale.
    const ringUp = async (price: number, sale: Record<string, unknown>) =>
      post(
        lead,
        "/api/pos/checkout",
        checkoutBody({
          order: takeawayOrder(
            { id: await tagineAt(price), name: "Tagine", price },
            {
              customer_name: "Guest",
              timestamp: new Date().toISOString().replace("T", " "),
            },
          ),
          registerId: front,
          ...sale,
        }),
      );
    const term = await ringUp(36, {
      term: true,
      customerId: guest,
      dueDate: "2030-01-31",
    });
    expect(term.status).toBe(200);
    expect(term.body.order).toMatchObject({
      payment_method: "term",
      amount_paid: 0,
      register_id: front,
    });
    // A paid sale beside it, on the front register too.
    const paid = await ringUp(12, {
      tenders: [{ method: "cash", amount: 12 }],
    });
    expect(paid.status).toBe(200);

    const z = async (pb: PocketBase, session: { body: any }) =>
      (await closeShift(pb, session.body.session.id, 12)).body.session.z_snapshot;
    const frontZ = await z(lead, onFront);
    expect(frontZ.financials).toMatchObject({
      grossSales: 48,
      totalSales: 48,
    });
    expect(frontZ.day).toMatchObject({
      onAccountSales: 36,
      orders: 2,
      received: { cash: 12, card: 0, ewallet: 0 },
    });
    expect(frontZ.cashDrawer).toMatchObject({
      expectedCash: 12,
      difference: 0,
    });

    // The bar's shift, open at the same time, took neither sale.
    const barZ = await closeShift(lead2, onBar.body.session.id, 0);
    expect(barZ.body.session.z_snapshot.day).toMatchObject({
      onAccountSales: 0,
      totalSales: 0,
      orders: 0,
    });

    // The day reads the same on-account sales as the front register's Z.
    const day = await post(admin, "/api/reports/sales", {
      from: frontZ.startTime,
      to: frontZ.endTime,
      registerId: front,
    });
    expect(day.body.day.onAccountSales).toBe(36);
  });
});

describe("the opening float across days", () => {
  const later = () => new Promise((r) => setTimeout(r, 5));
  const report = (registerId: string, from: string, to: string) =>
    post(manager, "/api/reports/sales", { from, to, registerId, methods: [] });
  const closure = (
    pb: PocketBase,
    registerId: string,
    from: string,
    to: string,
    closingCash: number,
    opening: { openingCash?: unknown } = {},
  ) =>
    post(pb, "/api/reports/closures", {
      from,
      to,
      registerId,
      methods: [],
      closingCash,
      ...opening,
    });
  const openingMovement = async (session: { opening_movement_id: string }) =>
    session.opening_movement_id
      ? await admin.collection("cash_transactions").getOne(session.opening_movement_id)
      : null;

  // A day: the shift opens with `float` (what it differs from the register by taken to or
  // brought from the safe), sells `cash` in cash and 7.35 by card, and closes counting what the
  // drawer holds; the day's report is read before the close.
  async function day(till: string, float: number, cash: number) {
    await later();
    const from = new Date().toISOString();
    await later();
    const opened = await post(lead, "/api/cash/sessions/open", {
      registerId: till,
      openingBalance: float,
      reason: "Safe",
    });
    expect(opened.status).toBe(200);
    const session = opened.body.session;
    const moved = await openingMovement(session);
    const afterOpening = await balanceOf(till);
    expect((await sell(lead, till, cash)).status).toBe(200);
    expect((await sell(lead, till, 7.35, "card")).status).toBe(200);
    await later();
    const to = new Date().toISOString();
    const figures = (await report(till, from, to)).body;
    const counted = float + cash;
    const saved = await closure(manager, till, from, to, counted);
    const typed = await closure(manager, till, from, to, counted, {
      openingCash: figures.openingFloat,
    });
    const shift = (await closeShift(lead2, session.id, counted)).body.session;
    return { from, to, moved, afterOpening, figures, saved, typed, shift };
  }

  it("opens each day at the register's cash: difference 0.00, the register holds the drawer's cash", async () => {
    const till = await register(0);

    // Day one: 100.00 brought from the safe to an empty drawer, 10.00 taken in cash.
    const one = await day(till, 100, 10);
    expect(one.moved).toMatchObject({
      type: "encaissement",
      operation_type: "manual_in",
      amount: 100,
      category: "opening_balance",
      reason: "Safe",
    });
    expect(one.afterOpening).toBe(100);
    expect(one.figures).toMatchObject({
      openingFloat: 0,
      drawer: { cashIn: 110, cashOut: 0, net: 110 },
      takings: { cash: 10, card: 7.35, ewallet: 0 },
    });
    // Saved with the register's cash, or with it typed again: the same closure.
    for (const saved of [one.saved, one.typed]) {
      expect(saved.status, JSON.stringify(saved.body)).toBe(200);
      expect(saved.body).toMatchObject({
        opening_cash: 0,
        closing_cash: 110,
        expected_cash: 110,
        net_total: 110,
        difference: 0,
        drawer_cash_in: 110,
      });
    }
    expect(one.shift).toMatchObject({ expected: 110, difference: 0 });
    expect(one.shift.z_snapshot.cashDrawer).toMatchObject({
      openingBalance: 100,
      openingDifference: 0,
      cashSales: 10,
      cashIn: 0,
      expectedCash: 110,
      difference: 0,
    });
    expect(one.shift.z_snapshot.payments).toEqual({
      cash: 10,
      card: 7.35,
      ewallet: 0,
    });
    expect(await balanceOf(till)).toBe(110);

    // Day two: the same 110.00 stayed in the drawer; carried over, it moves nothing.
    const two = await day(till, 110, 12.5);
    expect(two.moved).toBeNull();
    expect(two.afterOpening).toBe(110);
    expect(two.figures).toMatchObject({
      openingFloat: 110,
      drawer: { net: 12.5 },
      takings: { cash: 12.5, card: 7.35 },
    });
    expect(two.saved.body).toMatchObject({
      opening_cash: 110,
      expected_cash: 122.5,
      difference: 0,
    });
    expect(two.typed.body).toMatchObject({
      expected_cash: 122.5,
      difference: 0,
    });
    expect(two.shift).toMatchObject({ expected: 122.5, difference: 0 });
    expect(await balanceOf(till)).toBe(122.5);

    // Day three: 22.50 goes to the safe as the drawer opens with 100.00; the register follows
    // the drawer down and the day counts the cash taken out.
    const three = await day(till, 100, 3);
    expect(three.moved).toMatchObject({
      type: "sortie",
      operation_type: "manual_out",
      amount: 22.5,
      category: "opening_balance",
    });
    expect(three.afterOpening).toBe(100);
    expect(three.figures).toMatchObject({
      openingFloat: 122.5,
      drawer: { cashIn: 3, cashOut: 22.5, net: -19.5 },
    });
    expect(three.saved.body).toMatchObject({
      opening_cash: 122.5,
      expected_cash: 103,
      difference: 0,
    });
    expect(three.shift).toMatchObject({ expected: 103, difference: 0 });
    expect(await balanceOf(till)).toBe(103);

    // The three days together open with the first day's cash and count every movement.
    const all = (await report(till, one.from, three.to)).body;
    expect(all).toMatchObject({
      openingFloat: 0,
      drawer: { cashIn: 125.5, cashOut: 22.5, net: 103 },
    });
  });

  it("opens all registers together at their cash at the range's start", async () => {
    const front = await register(0);
    const bar = await register(0);
    const from = new Date().toISOString();
    await later();
    const safe = (registerId: string, openingBalance: number) =>
      post(lead, "/api/cash/sessions/open", {
        registerId,
        openingBalance,
        reason: "Safe",
      });
    const a = (await safe(front, 50)).body.session;
    const b = (await safe(bar, 30)).body.session;
    expect((await sell(lead, bar, 4)).status).toBe(200);
    await closeShift(lead, a.id, 50);
    await later();
    // A second shift of the front register the same day: its float is a count, not an opening.
    const a2 = (await openShift(lead, front, 50)).body.session;
    expect(a2.opening_movement_id).toBe("");
    await later();
    const to = new Date().toISOString();
    const all = (await post(manager, "/api/reports/sales", { from, to })).body;
    expect(all.drawer.net).toBe(84);
    const saved = (await closure(manager, "", from, to, all.openingFloat + 84)).body;
    expect(saved).toMatchObject({
      opening_cash: all.openingFloat,
      expected_cash: all.openingFloat + 84,
      difference: 0,
    });
    await closeShift(lead, a2.id, 50);
    await closeShift(lead, b.id, 34);
  });

  it("lets only who may edit the opening cash save another one than the float", async () => {
    const till = await register(0);
    const from = new Date().toISOString();
    await later();
    const session = (
      await post(lead, "/api/cash/sessions/open", {
        registerId: till,
        openingBalance: 60,
        reason: "Safe",
      })
    ).body.session;
    expect((await sell(lead, till, 5)).status).toBe(200);
    await later();
    const to = new Date().toISOString();
    // The register held nothing when the range began; the 60.00 from the safe is of the day.
    const cases: [PocketBase, unknown, number, number?][] = [
      [closer, undefined, 200, 0],
      [closer, null, 200, 0],
      [closer, 0, 200, 0],
      [closer, 160, 403],
      [closer, "60", 403],
      [manager, 40, 200, 40],
    ];
    for (const [who, openingCash, status, opening] of cases) {
      const saved = await closure(who, till, from, to, 65, { openingCash });
      expect(saved.status, `${openingCash}`).toBe(status);
      if (status === 200)
        expect(saved.body).toMatchObject({
          opening_cash: opening,
          expected_cash: opening! + 65,
          difference: opening ? -opening : 0,
        });
      else expect(saved.body.error).toBe("forbidden");
    }
    await closeShift(lead, session.id, 65);
  });
});
