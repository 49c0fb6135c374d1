// The pages' ledger and customer stores against the real data server: every ledger operation
// writes movements only, the server moves the registers in the same write, and the store shows
// what the server holds; a customer's held balance and loyalty figures never travel back.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type PocketBase from "pocketbase";
import { signInOwner, startServer, type TestServer } from "./server";
import { pb } from "../../../web/shell/pb";
import { cashRegistersApi } from "../../../web/cash/cashRegistersApi";
import { useCashRegisterStore } from "../../../web/cash/useCashRegisterStore";
import { useCustomerStore } from "../../../web/customers/useCustomerStore";
import { parseRIError } from "../../../web/shell/deleteGuard/parseRIError";

let server: TestServer;
let admin: PocketBase;

const store = () => useCashRegisterStore.getState();

beforeAll(async () => {
  server = await startServer();
  admin = await server.admin();
  await signInOwner(server, admin, pb);
});

afterAll(async () => {
  pb.authStore.clear();
  expect(await server.stop()).toBe(0);
});

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

let names = 0;
/** A new register with its initial balance; answers its id. */
async function register(initial: number): Promise<string> {
  const name = `Till ${++names}`;
  await store().addRegister({
    name,
    initialBalance: initial,
    status: "active",
    accept: ["cash"],
  });
  return store().registers.find((r) => r.name === name)!.id;
}

/** The register as the store holds it, and as the server does: they must agree. */
async function figures(id: string) {
  const held = store().registers.find((r) => r.id === id)!;
  const stored = await admin.collection("cash_registers").getOne(id);
  const mine = {
    balance: held.currentBalance,
    in: held.totalIn,
    out: held.totalOut,
  };
  expect(mine).toEqual({
    balance: stored.current_balance,
    in: stored.total_in,
    out: stored.total_out,
  });
  return mine;
}

// A member's own cash in; sales, refunds and payments come with them from the server's routes.
const cashIn = (registerId: string, amount: number, extra = {}) =>
  store().addTransaction({
    registerId,
    type: "encaissement",
    operationType: "manual_in",
    amount,
    ...extra,
  });

describe("the ledger store on the data server", () => {
  it("12.5 in at 100 leaves 112.5; 12.5 out leaves 87.5; each in its own total", async () => {
    const a = await register(100);
    await cashIn(a, 12.5);
    expect(await figures(a)).toEqual({ balance: 112.5, in: 12.5, out: 0 });
    const b = await register(100);
    await store().addTransaction({
      registerId: b,
      type: "decaissement",
      operationType: "manual_out",
      amount: 12.5,
    });
    expect(await figures(b)).toEqual({ balance: 87.5, in: 0, out: 12.5 });
  });

  it("an outgoing movement above the balance is taken once agreed to, and leaves it negative", async () => {
    const a = await register(10);
    const cashOut = {
      registerId: a,
      type: "sortie",
      operationType: "manual_out",
      amount: 25,
    };
    // The question's figures come back with the refusal; nothing is written.
    await expect(store().addTransaction(cashOut)).rejects.toMatchObject({
      status: 409,
      response: { data: { code: "register_negative", currentBalance: 10, resultingBalance: -15 } },
    });
    expect((await figures(a)).balance).toBe(10);
    await store().addTransaction({ ...cashOut, confirmNegative: true });
    expect((await figures(a)).balance).toBe(-15);
  });

  it("transfers: asked about above the balance, all of it taken, both restored by its delete", async () => {
    const from = await register(100);
    const to = await register(20);
    const move = (amount: number, confirmNegative = false) =>
      store().transferBetweenRegisters({
        fromRegisterId: from,
        toRegisterId: to,
        amount,
        description: "Float",
        createdBy: "Owner",
        confirmNegative,
      });
    await expect(move(100.01)).rejects.toMatchObject({
      status: 409,
      response: {
        data: { code: "register_negative", currentBalance: 100, resultingBalance: -0.01 },
      },
    });
    expect(await figures(from)).toEqual({ balance: 100, in: 0, out: 0 });

    // A stale cached balance does not get past the data server.
    const held = store().registers;
    useCashRegisterStore.setState({
      registers: held.map((r) => (r.id === from ? { ...r, currentBalance: 500 } : r)),
    });
    await expect(move(200)).rejects.toMatchObject({
      status: 409,
      response: { data: { code: "register_negative", currentBalance: 100 } },
    });
    await store().syncRegisters();

    const whole = await move(100);
    expect(await figures(from)).toEqual({ balance: 0, in: 0, out: 100 });
    expect(await figures(to)).toEqual({ balance: 120, in: 100, out: 0 });
    const seenByDestination = await cashRegistersApi.getTransactionsPage({
      registerId: to,
      direction: "all",
    });
    expect(seenByDestination.items.map((m) => m.id)).toEqual([whole.id]);

    await store().deleteTransaction(whole.id);
    expect(await figures(from)).toEqual({ balance: 100, in: 0, out: 0 });
    expect(await figures(to)).toEqual({ balance: 20, in: 0, out: 0 });

    // Once the member agrees, the source goes below zero.
    await move(150, true);
    expect(await figures(from)).toEqual({ balance: -50, in: 0, out: 150 });
    expect(await figures(to)).toEqual({ balance: 170, in: 150, out: 0 });
  });

  it("a transfer edited from 30 to 50 moves each side by 20 more", async () => {
    const from = await register(100);
    const to = await register(0);
    const t = await store().transferBetweenRegisters({
      fromRegisterId: from,
      toRegisterId: to,
      amount: 30,
      description: "Float",
    });
    await store().updateTransfer({
      transferTransactionId: t.transferTransactionId,
      fromRegisterId: from,
      toRegisterId: to,
      amount: 50,
      description: "Float",
    });
    expect((await figures(from)).balance).toBe(50);
    expect((await figures(to)).balance).toBe(50);
    // Past the source's balance the edit is asked about, and sent again with the yes.
    const edit = {
      transferTransactionId: t.transferTransactionId,
      fromRegisterId: from,
      toRegisterId: to,
      amount: 120,
      description: "Float",
    };
    await expect(store().updateTransfer(edit)).rejects.toMatchObject({
      status: 409,
      response: { data: { code: "register_negative", currentBalance: 50, amount: 70 } },
    });
    await store().updateTransfer({ ...edit, confirmNegative: true });
    expect((await figures(from)).balance).toBe(-20);
    expect((await figures(to)).balance).toBe(120);
  });

  it.each([
    ["a checkout sale", "sale"],
    ["a refund", "refund"],
    ["a customer payment", "payment"],
  ])("deleting %s made by the system is refused and moves nothing", async (_name, kind) => {
    const a = await register(100);
    const m = await admin.collection("cash_transactions").create({
      register_id: a,
      type: "encaissement",
      operation_type: kind,
      amount: 10,
      is_system_generated: true,
    });
    await store().syncRegisters();
    await expect(store().deleteTransaction(m.id)).rejects.toThrow();
    expect((await figures(a)).balance).toBe(110);
    expect((await admin.collection("cash_transactions").getOne(m.id)).amount).toBe(10);
  });

  it("deleting a manual cash-out gives back its balance and its total", async () => {
    const a = await register(100);
    const m = await store().addTransaction({
      registerId: a,
      type: "sortie",
      operationType: "manual_out",
      amount: 30,
    });
    await store().deleteTransaction(m.id);
    expect(await figures(a)).toEqual({ balance: 100, in: 0, out: 0 });
  });

  it("an expense's movement is the expense's: an edit of it alone is refused and moves nothing", async () => {
    const a = await register(100);
    await admin.collection("cash_transactions").create({
      register_id: a,
      type: "decaissement",
      operation_type: "expense",
      amount: 40,
      related_expense_id: "exp-1",
    });
    await store().syncRegisters();
    // Also when the movement has left the cached window.
    useCashRegisterStore.setState({ transactions: [] });
    await expect(store().updateTransactionByPaymentId("exp-1", { amount: 55 })).rejects.toThrow();
    expect(await figures(a)).toEqual({ balance: 60, in: 0, out: 40 });
  });

  it("a movement written with the method 'term' stores an empty method", async () => {
    const a = await register(0);
    await cashIn(a, 5, { paymentMethod: "term" });
    await cashIn(a, 5, { paymentMethod: "card" });
    const stored = await admin
      .collection("cash_transactions")
      .getFullList({ filter: `register_id = "${a}"`, sort: "created,id" });
    expect(stored.map((m) => m.payment_method).sort()).toEqual(["", "card"]);
  });

  it("a register only a transfer's destination is kept and explained, without a log line", async () => {
    const from = await register(50);
    const to = await register(0);
    await store().transferBetweenRegisters({
      fromRegisterId: from,
      toRegisterId: to,
      amount: 10,
      description: "",
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const refusal = await store()
      .deleteRegister(to)
      .catch((error: unknown) => error);
    expect(parseRIError(refusal).blocked).toBe(true);
    expect(errors).not.toHaveBeenCalled();
    expect(store().error).toBeNull();
    expect(store().registers.some((r) => r.id === to)).toBe(true);
  });
});

const customers = () => useCustomerStore.getState();

describe("the customer store on the data server", () => {
  it("saving a stale held copy keeps the server's balance and points", async () => {
    const id = await customers().addCustomer({
      name: "Lina",
      phone: "0550",
      status: "active",
    });
    await admin.collection("customers").update(id, { current_balance: 75, loyalty_points: 12 });
    const held = customers().getCustomer(id)!;
    expect([held.currentBalance, held.loyaltyPoints]).toEqual([0, 0]);
    await customers().updateCustomer({
      ...held,
      name: "Lina B.",
      status: "inactive",
    });
    const stored = await admin.collection("customers").getOne(id);
    expect([stored.name, stored.is_active, stored.current_balance, stored.loyalty_points]).toEqual([
      "Lina B.",
      false,
      75,
      12,
    ]);
    expect(customers().getCustomer(id)).toMatchObject({
      status: "inactive",
      currentBalance: 75,
    });
  });

  it("50 deltas of +1 sent at once raise the balance by 50", async () => {
    const id = await customers().addCustomer({ name: "Omar", status: "active" });
    await Promise.all(
      Array.from({ length: 50 }, () => customers().updateCustomerBalance(id, 1, "Opening count")),
    );
    expect((await admin.collection("customers").getOne(id)).current_balance).toBe(50);
    expect(customers().activeOps).toBe(0);
  });
});
