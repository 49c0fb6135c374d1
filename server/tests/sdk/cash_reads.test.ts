import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type PocketBase from "pocketbase";
import { post, startServer, type TestServer } from "./server";
import { newRegister, signInMembers, TILL_STAFF } from "./fixtures";

// The drawer's figures are for who holds cash.view: a waiter and a cashier list the registers'
// names, methods and whether in use (what the payment dialog offers), never a balance or a movement; the
// cashier, who opens shifts, reads the shift the dialog works on.
let server: TestServer;
let admin: PocketBase;
let owner: PocketBase;
let cashier: PocketBase;
let waiter: PocketBase;
let till = "";
let sessionId = "";

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  ({ owner, cashier, waiter } = await signInMembers(server, admin, TILL_STAFF));
  till = await newRegister(owner, 120, {
    accept: ["cash", "card"],
    is_active: true,
  });
  const opened = await post(owner, "/api/cash/sessions/open", {
    registerId: till,
    openingBalance: 150,
    reason: "From the safe",
  });
  expect(opened.status).toBe(200);
  sessionId = opened.body.session.id;
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

const FIGURES = ["initial_balance", "current_balance", "total_in", "total_out"];

describe("reading the drawer", () => {
  it("gives an owner every figure", async () => {
    const register = await owner.collection("cash_registers").getOne(till);
    expect(register).toMatchObject({
      current_balance: 150,
      initial_balance: 120,
    });
    expect((await owner.collection("cash_transactions").getFullList()).length).toBe(1);
    expect((await owner.collection("cash_sessions").getFullList()).length).toBe(1);
  });

  it.each([
    ["a waiter", () => waiter, 0, 403],
    ["a cashier", () => cashier, 1, 200],
  ])("gives %s names, methods and whether in use only", async (_, who, shifts, figuresStatus) => {
    const pb = who();
    const [register] = await pb.collection("cash_registers").getFullList();
    expect(register).toMatchObject({
      id: till,
      accept: ["cash", "card"],
      is_active: true,
    });
    for (const f of FIGURES) expect(register).not.toHaveProperty(f);
    // A filter on a figure would probe it row by row.
    await expect(
      pb.collection("cash_registers").getList(1, 1, { filter: "current_balance > 100" }),
    ).rejects.toMatchObject({ status: 400 });
    expect(await pb.collection("cash_transactions").getFullList()).toEqual([]);
    expect((await pb.collection("cash_sessions").getFullList()).length).toBe(shifts);
    expect((await post(pb, "/api/cash/sessions/figures", { sessionId })).status).toBe(
      figuresStatus,
    );
  });
});
