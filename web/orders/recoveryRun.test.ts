import { describe, expect, it } from "vitest";
import { runRecovery, type HeldOrder, type RecoveryRun } from "./recoveryRun";

// A held-order query over an in-memory list: done orders leave it, as on the server.
function heldStore(count: number) {
  const held: HeldOrder[] = Array.from({ length: count }, (_, i) => ({
    id: `o${i}`,
    orderNumber: String(i),
    total: 10,
    tip: 1,
    amountPaid: 4,
    customerId: "",
    status: "pending",
  }));
  const reads: number[] = [];
  return {
    held,
    reads,
    fetchPage: async (page: number, size: number) => {
      reads.push(page);
      return held.slice((page - 1) * size, page * size);
    },
    settle: (order: HeldOrder) => {
      held.splice(held.indexOf(order), 1);
    },
  };
}

const base = (
  store: ReturnType<typeof heldStore>,
  over: Partial<RecoveryRun> = {},
): RecoveryRun => ({
  action: "complete",
  registerId: "r1",
  batchSize: 100,
  total: store.held.length,
  shouldStop: () => false,
  onProgress: () => {},
  fetchPage: store.fetchPage,
  complete: async (o) => store.settle(o),
  cancel: async (o) => store.settle(o),
  yieldToUi: async () => {},
  ...over,
});

describe("the recovery run", () => {
  it("reads page 1 four times for 250 held orders and processes them all", async () => {
    const store = heldStore(250);
    const result = await runRecovery(base(store));
    expect(store.reads).toEqual([1, 1, 1, 1]);
    expect(result).toMatchObject({ processed: 250, failed: 0, aborted: false });
    expect(result.recoveredTotal).toBe(1750);
  });

  it("skips failed orders on later passes and stops on a short page of them", async () => {
    const store = heldStore(5);
    const result = await runRecovery(
      base(store, {
        batchSize: 2,
        complete: async (o) => {
          if (o.id === "o0" || o.id === "o1") throw new Error("locked");
          store.settle(o);
        },
      }),
    );
    expect(result.processed).toBe(3);
    expect(result.failures.map((f) => [f.orderNumber, f.error])).toEqual([
      ["0", "locked"],
      ["1", "locked"],
    ]);
    expect(store.held.map((o) => o.id)).toEqual(["o0", "o1"]);
  });

  it("stops before the next order and reports it aborted", async () => {
    const store = heldStore(10);
    let done = 0;
    const result = await runRecovery(
      base(store, {
        action: "cancel",
        shouldStop: () => done >= 3,
        cancel: async (o) => {
          store.settle(o);
          done++;
        },
      }),
    );
    expect(result).toMatchObject({ processed: 3, aborted: true, recoveredTotal: 30 });
  });

  it("needs a register to complete", async () => {
    await expect(runRecovery(base(heldStore(1), { registerId: "" }))).rejects.toThrow(
      "order-recovery: complete requires a destination registerId",
    );
  });
});
