import type { RecordModel } from "pocketbase";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch } from "../shell/access/testing/fakeFetch";
import {
  cashRegistersApi,
  movementCreateFields,
  movementFromRecord,
  normalizeAccept,
  rangeRowFromRecord,
  registerFromRecord,
} from "./cashRegistersApi";

afterEach(() => vi.unstubAllGlobals());

const rec = (fields: Record<string, unknown>) => ({ id: "x", ...fields }) as RecordModel;

describe("reading registers and movements", () => {
  it.each<[unknown, string[]]>([
    [
      ["cash", "card"],
      ["cash", "card"],
    ],
    ["cash, card", ["cash", "card"]],
    [" cash ,, card ,", ["cash", "card"]],
    [" ewallet ", ["ewallet"]],
    ["", []],
    [undefined, []],
    [null, []],
  ])("accept %j reads as %j", (stored, expected) => {
    expect(normalizeAccept(stored)).toEqual(expected);
  });

  it("a register without its figures reads 0 and active", () => {
    expect(registerFromRecord(rec({ name: "Main" }))).toMatchObject({
      initialBalance: 0,
      currentBalance: 0,
      totalIn: 0,
      totalOut: 0,
      isActive: true,
      accept: [],
    });
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["kind stored", { operation_type: "expense" }, { operationType: "expense" }],
    ["kind in camel case", { operationType: "refund" }, { operationType: "refund" }],
    ["no kind", { operation_type: "" }, { operationType: "sale" }],
    ["category stored", { category: "Vente", reference: "R" }, { category: "Vente" }],
    ["category from reference", { reference: "REF-1" }, { category: "REF-1" }],
    ["no category", {}, { category: "", description: "", notes: "" }],
    ["system flag in camel case", { isSystemGenerated: true }, { isSystemGenerated: true }],
    ["no system flag", {}, { isSystemGenerated: false, createdBy: "system", validated: true }],
    ["amount as text", { amount: "12.5" }, { amount: 12.5 }],
    ["amount not numeric", { amount: "abc" }, { amount: 0 }],
    [
      "transfer identities",
      { transfer_register_id: "r2", transfer_tx_id: "TRANSFER-1" },
      { transferRegisterId: "r2", transferTransactionId: "TRANSFER-1" },
    ],
  ])("a movement with %s", (_name, stored, expected) => {
    expect(movementFromRecord(rec(stored))).toMatchObject(expected);
  });

  it.each<[Record<string, unknown>, Record<string, unknown>]>([
    [{ created_by: "Sara", createdBy: "x" }, { createdBy: "Sara" }],
    [{ createdBy: "Omar" }, { createdBy: "Omar" }],
    [{}, { createdBy: "", operationType: "", amount: 0, paymentMethod: "" }],
    [
      { amount: "7", payment_method: "card", created: "2024-05-07 10:00:00.000Z" },
      { amount: 7, paymentMethod: "card", created: "2024-05-07 10:00:00.000Z" },
    ],
  ])("range row of %j", (stored, expected) => {
    expect(rangeRowFromRecord(rec(stored))).toMatchObject(expected);
  });
});

describe("writing a movement", () => {
  it("fills the written defaults and one time in three fields", () => {
    const fields = movementCreateFields({ registerId: "r1", type: "encaissement", amount: 5 });
    expect(fields).toMatchObject({
      operation_type: "sale",
      description: "",
      category: "",
      notes: "",
      payment_method: "",
      is_system_generated: false,
      transfer_register_id: "",
      session_id: "",
      created_by: "system",
    });
    expect([fields.timestamp, fields.createdAt]).toEqual([fields.created, fields.created]);
  });

  it.each([
    ["cash", "cash"],
    ["card", "card"],
    ["ewallet", "ewallet"],
    ["term", ""],
    ["check", ""],
  ])("method %s is stored as %j", (method, stored) => {
    expect(movementCreateFields({ registerId: "r1", paymentMethod: method }).payment_method).toBe(
      stored,
    );
  });

  it("an update writes only what is given, and the time only when carried", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: { id: "t1" } }));
    await cashRegistersApi.updateTransaction("t1", { amount: 55, description: undefined });
    await cashRegistersApi.updateTransaction("t1", { createdAt: "2024-05-07T10:00:00.000Z" });
    expect(fetch.sent.map((r) => r.body)).toEqual([
      { amount: 55 },
      { created: "2024-05-07T10:00:00.000Z" },
    ]);
  });

  it("a register update never carries a balance or a total", async () => {
    const fetch = installFakeFetch();
    await cashRegistersApi.update("r1", {
      name: "Bar",
      isActive: false,
      ...({ currentBalance: 1, totalIn: 2, totalOut: 3 } as object),
    });
    expect(fetch.sent[0].body).toEqual({ name: "Bar", is_active: false });
  });
});

describe("paged reads", () => {
  const page = (n: number, perPage: number, total: number) => ({
    page: n,
    perPage,
    totalItems: total,
    totalPages: Math.ceil(total / perPage),
    items: Array.from({ length: Math.min(perPage, total - (n - 1) * perPage) }, (_, i) => ({
      id: `t${(n - 1) * perPage + i}`,
    })),
  });

  it("a page is 50 movements ordered by the sort and then by id", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: page(1, 50, 3) }));
    const answer = await cashRegistersApi.getTransactionsPage({ registerId: "r1" });
    expect(answer.items).toHaveLength(3);
    const q = fetch.sent[0].query;
    expect([q.get("perPage"), q.get("sort"), q.get("filter")]).toEqual([
      "50",
      "-created,-id",
      `(register_id = "r1" || transfer_register_id = "r1")`,
    ]);
  });

  it("an export walks pages of 200 and reports its progress", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith((r) => ({
      status: 200,
      body: page(Number(r.query.get("page")), Number(r.query.get("perPage")), 450),
    }));
    const progress: [number, number][] = [];
    const all = await cashRegistersApi.exportTransactions({ registerId: "r1" }, "amount", (l, t) =>
      progress.push([l, t]),
    );
    expect(all).toHaveLength(450);
    expect(progress).toEqual([
      [200, 450],
      [400, 450],
      [450, 450],
    ]);
    expect(fetch.sent.map((r) => [r.query.get("perPage"), r.query.get("sort")])).toEqual(
      Array(3).fill(["200", "amount,-id"]),
    );
  });

  it("the summary reads 0 for what the route leaves out", async () => {
    const fetch = installFakeFetch();
    fetch.answerWith(() => ({ status: 200, body: { totalIn: 10, count: 2 } }));
    expect(await cashRegistersApi.getTransactionsSummary({ registerId: "r1" })).toEqual({
      totalIn: 10,
      totalOut: 0,
      net: 0,
      count: 2,
      balanceAtTop: 0,
      cashIn: 0,
      cashOut: 0,
      takings: { cash: 0, card: 0, ewallet: 0 },
    });
    expect([fetch.sent[0].method, fetch.sent[0].path]).toEqual(["POST", "/api/cash/tx-summary"]);
  });
});
