// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage, type SentRequest } from "../shell/access/testing/fakeFetch";
import { testMovement } from "./testing/movement";
import { cashRegistersApi, type CashMovement } from "./cashRegistersApi";
import { useCashRegisterStore, type CashRegister } from "./useCashRegisterStore";

type Row = Record<string, unknown> & { id: string };

/**
 * A stand-in data server holding registers and movements. It does not move balances: a test
 * sets what the server holds after a write, and the store must show exactly that.
 */
function fakeServer() {
  const fetch = installFakeFetch();
  const registers = new Map<string, Row>();
  const movements = new Map<string, Row>();
  fetch.answerWith((req) => {
    const [, , , collection, , id] = req.path.split("/");
    const rows = collection === "cash_registers" ? registers : movements;
    if (req.method === "GET" && id) {
      const row = rows.get(id);
      return row ? { status: 200, body: row } : { status: 404, body: { message: "Not found." } };
    }
    if (req.method === "GET") {
      const filter = req.query.get("filter") ?? "";
      // Conditions joined by "||" are all the filters these reads send.
      const terms = [...filter.matchAll(/(\w+) = "([^"]*)"/g)].map((m) => [m[1], m[2]]);
      const found = [...rows.values()].filter(
        (r) => terms.length === 0 || terms.some(([field, value]) => r[field] === value),
      );
      return { status: 200, body: listPage(found) };
    }
    if (req.method === "POST") {
      const row = { id: `t${movements.size + 1}`, ...(req.body as object) };
      movements.set(row.id, row);
      return { status: 200, body: row };
    }
    if (req.method === "PATCH") {
      const row = { ...rows.get(id!)!, ...(req.body as object) };
      rows.set(id!, row);
      return { status: 200, body: row };
    }
    rows.delete(id!);
    return { status: 204 };
  });
  const writes = (collection: string) =>
    fetch.sent.filter((r: SentRequest) => r.method !== "GET" && r.path.includes(collection));
  return { fetch, registers, movements, writes };
}

const register = (
  id: string,
  balance: number,
  extra: Partial<CashRegister> = {},
): CashRegister => ({
  id,
  name: id === "r1" ? "Main" : "Bar",
  type: "Cash",
  initialBalance: 0,
  currentBalance: balance,
  totalIn: 0,
  totalOut: 0,
  createdBy: "admin",
  createdAt: "",
  status: "active",
  accept: ["cash"],
  ...extra,
});

const movement = (id: string, extra: Partial<CashMovement> = {}): CashMovement =>
  testMovement({
    id,
    type: "decaissement",
    operationType: "manual_out",
    createdBy: "system",
    createdAt: "2024-05-07 10:00:00.000Z",
    ...extra,
  });

const serverRegister = (id: string, balance: number) => ({
  id,
  name: id === "r1" ? "Main" : "Bar",
  current_balance: balance,
  total_in: 0,
  total_out: 0,
  is_active: true,
});

/** A stored transfer from r1 to r2. */
const transferRow = (id: string, extra: Record<string, unknown> = {}): Row => ({
  id,
  register_id: "r1",
  transfer_register_id: "r2",
  type: "transfert",
  operation_type: "transfer_out",
  ...extra,
});

let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  useCashRegisterStore.setState({ registers: [], transactions: [], isLoading: false, error: null });
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  useCashRegisterStore.getState().stopRealtimeSync();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const store = () => useCashRegisterStore.getState();

describe("recording a movement", () => {
  it("writes the movement only and takes the register as the data server holds it", async () => {
    const server = fakeServer();
    server.registers.set("r1", serverRegister("r1", 112.5));
    await store().addTransaction({
      registerId: "r1",
      type: "encaissement",
      amount: 12.5,
      relatedOrderId: "o1",
      paymentMethod: "term",
    });
    expect(server.writes("cash_registers")).toEqual([]);
    expect(server.writes("cash_transactions")[0].body).toMatchObject({
      register_id: "r1",
      notes: "o1",
      payment_method: "",
      operation_type: "sale",
    });
    expect(store().registers[0].currentBalance).toBe(112.5);
    expect(store().transactions.map((m) => m.id)).toEqual(["t1"]);
    expect(store().isLoading).toBe(false);
  });

  it("an unknown register writes nothing", async () => {
    const server = fakeServer();
    server.registers.set("r1", serverRegister("r1", 100));
    await expect(store().addTransaction({ registerId: "r9", amount: 1 })).rejects.toThrow(
      "Register with id r9 not found",
    );
    expect(server.writes("cash_transactions")).toEqual([]);
    expect(store().error).toBe("Register with id r9 not found");
    expect(errors.mock.calls[0][0]).toBe("[CashRegisterStore] addTransaction failed:");
  });
});

describe("deleting a movement", () => {
  it("a movement older than the cached window is found on the data server", async () => {
    const server = fakeServer();
    server.registers.set("r1", serverRegister("r1", 90));
    server.registers.set("r2", serverRegister("r2", 70));
    server.movements.set("t9", transferRow("t9", { is_system_generated: true }));
    useCashRegisterStore.setState({ registers: [register("r1", 50), register("r2", 110)] });
    await store().deleteTransaction("t9");
    expect(server.movements.has("t9")).toBe(false);
    expect(store().registers.map((r) => r.currentBalance)).toEqual([90, 70]);
  });

  it("'Transaction not found' only when the data server holds none", async () => {
    const server = fakeServer();
    await expect(store().deleteTransaction("t9")).rejects.toThrow("Transaction not found");
    expect(server.writes("cash_transactions")).toEqual([]);
  });

  it.each([
    ["a checkout sale", "sale", true],
    ["a refund", "refund", true],
    ["a customer payment", "payment", false],
    ["a transfer", "transfer_out", false],
  ])("%s made by the system (%s): refused %s", async (_name, kind, refused) => {
    const server = fakeServer();
    server.movements.set("t1", { id: "t1" });
    useCashRegisterStore.setState({
      registers: [register("r1", 100)],
      transactions: [movement("t1", { operationType: kind, isSystemGenerated: true })],
    });
    server.registers.set("r1", serverRegister("r1", 100));
    const done = store().deleteTransaction("t1");
    if (refused)
      await expect(done).rejects.toThrow(
        "Cannot delete system-generated transactions (sales, refunds)",
      );
    else await done;
    expect(server.movements.has("t1")).toBe(refused);
  });
});

describe("the movement of a payment or an expense", () => {
  it("changes nothing and raises nothing when no movement exists at all", async () => {
    const server = fakeServer();
    await store().updateTransactionByPaymentId("e1", { amount: 55 });
    await store().deleteTransactionByPaymentId("e1");
    expect(server.writes("cash")).toEqual([]);
    expect(store().isLoading).toBe(false);
  });

  it("an expense edited outside the cache is rewritten on the server, its time kept", async () => {
    const server = fakeServer();
    server.registers.set("r1", serverRegister("r1", 85));
    server.movements.set("t7", {
      id: "t7",
      register_id: "r1",
      type: "decaissement",
      operation_type: "expense",
      amount: 40,
      related_expense_id: "e1",
      created: "2024-05-07 10:00:00.000Z",
    });
    useCashRegisterStore.setState({ registers: [register("r1", 100)] });
    await store().updateTransactionByPaymentId("e1", { amount: 55 });
    const [patch] = server.writes("cash_transactions");
    expect(patch.method).toBe("PATCH");
    expect(patch.body).toMatchObject({ amount: 55, register_id: "r1", type: "decaissement" });
    expect(patch.body).not.toHaveProperty("created");
    expect(store().registers[0].currentBalance).toBe(85);
  });
});

describe("transfers", () => {
  // The page sends a transfer past the source's balance: the data server asks, and the yes goes
  // with the request sent again.
  it.each([
    [150, true],
    [100, false],
  ])("a transfer of %d from a register at 100, confirmed: %s", async (amount, confirmNegative) => {
    const server = fakeServer();
    server.registers.set("r1", serverRegister("r1", 100 - amount));
    server.registers.set("r2", serverRegister("r2", amount));
    useCashRegisterStore.setState({ registers: [register("r1", 100), register("r2", 0)] });
    await store().transferBetweenRegisters({
      fromRegisterId: "r1",
      toRegisterId: "r2",
      amount,
      description: "Float",
      confirmNegative,
    });
    const [write] = server.writes("cash");
    expect(write.body).toMatchObject({
      register_id: "r1",
      transfer_register_id: "r2",
      type: "transfert",
      operation_type: "transfer_out",
      description: "Float | Main → Bar",
      category: "Transfert",
      created_by: "admin",
      is_system_generated: true,
    });
    expect((write.body as { negative_confirmed?: boolean }).negative_confirmed).toBe(
      confirmNegative || undefined,
    );
    expect((write.body as { transfer_tx_id: string }).transfer_tx_id).toMatch(/^TRANSFER-\d+$/);
    expect(store().registers.map((r) => r.currentBalance)).toEqual([100 - amount, amount]);
  });

  it("the server's below-zero question comes back unlogged, its edit's yes sent with the change", async () => {
    const server = fakeServer();
    server.registers.set("r1", serverRegister("r1", -50));
    server.registers.set("r2", serverRegister("r2", 150));
    server.movements.set("t1", transferRow("t1", { amount: 100, transfer_tx_id: "TRANSFER-1" }));
    useCashRegisterStore.setState({ registers: [register("r1", 0), register("r2", 100)] });
    const change = {
      transferTransactionId: "TRANSFER-1",
      fromRegisterId: "r1",
      toRegisterId: "r2",
      amount: 150,
      description: "Float",
    };
    await store().updateTransfer({ ...change, confirmNegative: true });
    expect(server.writes("cash_transactions")[0].body).toMatchObject({
      amount: 150,
      negative_confirmed: true,
    });
    expect(store().registers.map((r) => r.currentBalance)).toEqual([-50, 150]);

    const question = installFakeFetch();
    question.answerWith(() => ({
      status: 409,
      body: {
        message: "This takes the cash register below zero.",
        data: { code: "register_negative", currentBalance: 0, amount: 50, resultingBalance: -50 },
      },
    }));
    await expect(store().updateTransfer(change)).rejects.toMatchObject({ status: 409 });
    await expect(store().transferBetweenRegisters({ ...change, amount: 10 })).rejects.toMatchObject(
      { status: 409 },
    );
    expect(errors).not.toHaveBeenCalled();
    expect(store()).toMatchObject({ error: null, isLoading: false });
  });
});

describe("registers", () => {
  it("a register still in use is refused without a log line or a stored error", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({
      status: 400,
      body: {
        message: "This record cannot be deleted.",
        data: { ri: { cash_transactions: true } },
      },
    }));
    await expect(store().deleteRegister("r1")).rejects.toMatchObject({ status: 400 });
    expect(errors).not.toHaveBeenCalled();
    expect(store()).toMatchObject({ error: null, isLoading: false });
  });

  it("an edit writes name, methods and state, never a balance", async () => {
    const server = fakeServer();
    await store().updateRegister({ id: "r1", name: "Bar", accept: ["card"], status: "inactive" });
    expect(server.writes("cash_registers")[0].body).toEqual({
      name: "Bar",
      accept: ["card"],
      is_active: false,
    });
  });
});

describe("the realtime refresh", () => {
  function subscribed() {
    let change: () => void = () => {};
    vi.spyOn(cashRegistersApi, "subscribeToTransactions").mockImplementation(async (callback) => {
      change = () => callback("create", movement("x"));
      return () => {};
    });
    const ends: (() => void)[] = [];
    const loads = vi
      .spyOn(cashRegistersApi, "getAllTransactions")
      .mockImplementation(() => new Promise((resolve) => ends.push(() => resolve([]))));
    vi.spyOn(cashRegistersApi, "getAll").mockResolvedValue([]);
    return { change: () => change(), loads, ends };
  }

  it("folds a burst into one refresh, and a change during it into exactly one more", async () => {
    vi.useFakeTimers();
    const live = subscribed();
    await store().startRealtimeSync();
    for (let i = 0; i < 10; i++) {
      live.change();
      await vi.advanceTimersByTimeAsync(30);
    }
    expect(live.loads).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(300);
    expect(live.loads).toHaveBeenCalledTimes(1);
    // Two changes while the first refresh runs: one more refresh, never alongside.
    live.change();
    await vi.advanceTimersByTimeAsync(300);
    live.change();
    await vi.advanceTimersByTimeAsync(300);
    expect(live.loads).toHaveBeenCalledTimes(1);
    live.ends[0]();
    await vi.advanceTimersByTimeAsync(0);
    expect(live.loads).toHaveBeenCalledTimes(2);
    live.ends[1]();
    await vi.advanceTimersByTimeAsync(1000);
    expect(live.loads).toHaveBeenCalledTimes(2);
  });

  it("ending the subscription cancels a pending refresh", async () => {
    vi.useFakeTimers();
    const live = subscribed();
    await store().startRealtimeSync();
    live.change();
    store().stopRealtimeSync();
    await vi.advanceTimersByTimeAsync(1000);
    expect(live.loads).not.toHaveBeenCalled();
  });
});
