import { describe, expect, it } from "vitest";
import { post } from "./server";
import {
  checkoutBody,
  newRegister,
  serverWithStaff,
  storedRegisterBalance,
  takeawayOrder,
  TILL_STAFF,
} from "./fixtures";

// A day of several shifts on one register adds up: the day expects the register's cash at its
// start plus its movements, cash taken to or brought from the safe counts in it, and a gap no
// reason explains shows once, on its shift and in its day.
const suite = serverWithStaff({ owner: TILL_STAFF.owner });

const later = () => new Promise((r) => setTimeout(r, 5));
const now = async () => {
  await later();
  const at = new Date().toISOString();
  await later();
  return at;
};
const open = async (registerId: string, openingBalance: number, reason = "") => {
  const answer = await post(suite.owner, "/api/cash/sessions/open", {
    registerId,
    openingBalance,
    reason,
  });
  expect(answer.status, JSON.stringify(answer.body)).toBe(200);
  return answer.body.session;
};
const close = async (sessionId: string, countedCash: number) => {
  const answer = await post(suite.owner, "/api/cash/sessions/close", {
    sessionId,
    countedCash,
  });
  expect(answer.status).toBe(200);
  return answer.body.session;
};
async function sell(registerId: string, price: number) {
  const dish = await suite.admin.collection("products").create({ name: "Harira", price });
  const answer = await post(
    suite.owner,
    "/api/pos/checkout",
    checkoutBody({
      order: takeawayOrder({ id: dish.id, name: "Harira", price }),
      tenders: [{ method: "cash", amount: price }],
      registerId,
    }),
  );
  expect(answer.status).toBe(200);
}
const closure = async (registerId: string, from: string, to: string, closingCash: number) => {
  const answer = await post(suite.owner, "/api/reports/closures", {
    from,
    to,
    registerId,
    methods: [],
    closingCash,
  });
  expect(answer.status, JSON.stringify(answer.body)).toBe(200);
  return answer.body;
};

describe("lunch and dinner on one register", () => {
  it("with cash brought from and banked to the safe close every shift and the day at 0.00", async () => {
    const till = await newRegister(suite.owner, 0);
    const from = await now();
    const lunch = await open(till, 100, "From the safe");
    expect(lunch.opening_difference).toBe(0);
    await sell(till, 50);
    expect(await close(lunch.id, 150)).toMatchObject({
      expected: 150,
      difference: 0,
    });
    const dinner = await open(till, 100, "To the safe");
    expect(await storedRegisterBalance(suite.admin, till)).toBe(100);
    await sell(till, 30);
    expect(await close(dinner.id, 130)).toMatchObject({
      expected: 130,
      difference: 0,
    });
    const to = await now();
    expect(await closure(till, from, to, 130)).toMatchObject({
      opening_cash: 0,
      expected_cash: 130,
      difference: 0,
    });
  });

  it("shows cash missing between two shifts once: at the dinner's opening and in the day", async () => {
    const till = await newRegister(suite.owner, 100);
    const from = await now();
    const lunch = await open(till, 100);
    expect(lunch.opening_movement_id).toBe("");
    await sell(till, 20);
    await close(lunch.id, 120);
    const dinner = await open(till, 110);
    expect(dinner.opening_difference).toBe(-10);
    await sell(till, 10);
    const closed = await close(dinner.id, 120);
    expect(closed).toMatchObject({ expected: 120, difference: 0 });
    expect(closed.z_snapshot.cashDrawer).toMatchObject({
      openingBalance: 110,
      openingDifference: -10,
      difference: 0,
    });
    const to = await now();
    expect(await closure(till, from, to, 120)).toMatchObject({
      opening_cash: 100,
      expected_cash: 130,
      difference: -10,
    });
  });

  it("shows a shift closed short once: on that shift and in the day, not at the next opening", async () => {
    const till = await newRegister(suite.owner, 50);
    const from = await now();
    const lunch = await open(till, 50);
    await sell(till, 20);
    expect(await close(lunch.id, 65)).toMatchObject({
      expected: 70,
      difference: -5,
    });
    expect(await storedRegisterBalance(suite.admin, till)).toBe(65);
    const dinner = await open(till, 65);
    expect([dinner.opening_movement_id, dinner.opening_difference]).toEqual(["", 0]);
    await close(dinner.id, 65);
    const to = await now();
    expect(await closure(till, from, to, 65)).toMatchObject({
      expected_cash: 70,
      difference: -5,
    });
  });

  it("opens a range that starts inside an open shift at the register's cash then", async () => {
    const till = await newRegister(suite.owner, 0);
    const shift = await open(till, 80, "From the safe");
    await sell(till, 5);
    const from = await now();
    await sell(till, 15);
    await close(shift.id, 100);
    const to = await now();
    expect(await closure(till, from, to, 100)).toMatchObject({
      opening_cash: 85,
      expected_cash: 100,
      difference: 0,
    });
  });
});
