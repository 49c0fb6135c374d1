// The held-order recovery's run: it completes or cancels held orders one by one, a page of
// them at a time, rereading the first page after every page that changed something (done
// orders leave the query). No React; the wizard hands in the operations.
import { owedOf } from "./owed";

export interface HeldOrder {
  id: string;
  orderNumber: string;
  total: number;
  tip: number;
  amountPaid: number;
  customerId: string;
  status: string;
}

export interface RecoveryProgress {
  total: number;
  processed: number;
  failed: number;
  recoveredTotal: number;
}

export interface RecoveryResult extends RecoveryProgress {
  failures: { id: string; orderNumber: string; error: string }[];
  aborted: boolean;
}

export interface RecoveryRun {
  action: "complete" | "cancel";
  registerId: string;
  batchSize: number;
  total: number;
  shouldStop: () => boolean;
  onProgress: (p: RecoveryProgress) => void;
  fetchPage: (page: number, size: number) => Promise<HeldOrder[]>;
  complete: (order: HeldOrder, registerId: string) => Promise<void>;
  cancel: (order: HeldOrder) => Promise<void>;
  /** Lets the screen draw between pages. */
  yieldToUi?: () => Promise<void>;
}

const MAX_FAILURES = 500;
const cents = (n: number) => Math.round(n * 100) / 100;

export async function runRecovery(run: RecoveryRun): Promise<RecoveryResult> {
  if (run.action === "complete" && !run.registerId)
    throw new Error("order-recovery: complete requires a destination registerId");
  const size = Math.max(1, Math.floor(run.batchSize));
  const failedIds = new Set<string>();
  const result: RecoveryResult = {
    total: run.total,
    processed: 0,
    failed: 0,
    recoveredTotal: 0,
    failures: [],
    aborted: false,
  };
  const report = () =>
    run.onProgress({
      total: result.total,
      processed: result.processed,
      failed: result.failed,
      recoveredTotal: result.recoveredTotal,
    });
  const pause = run.yieldToUi ?? (() => new Promise<void>((r) => setTimeout(r, 0)));
  report();
  let page = 1;
  for (;;) {
    if (run.shouldStop()) {
      result.aborted = true;
      break;
    }
    if (result.failures.length >= MAX_FAILURES) break;
    const orders = await run.fetchPage(page, size);
    if (orders.length === 0) break;
    const left = orders.filter((o) => !failedIds.has(o.id));
    if (left.length === 0) {
      if (orders.length < size) break;
      page++;
      continue;
    }
    let succeeded = false;
    for (const order of left) {
      if (run.shouldStop()) {
        result.aborted = true;
        break;
      }
      try {
        if (run.action === "complete") await run.complete(order, run.registerId);
        else await run.cancel(order);
        result.processed++;
        // What the run brought in: the unpaid rest (tip included) for a completion.
        result.recoveredTotal = cents(
          result.recoveredTotal + (run.action === "complete" ? owedOf(order) : order.total),
        );
        succeeded = true;
      } catch (error) {
        failedIds.add(order.id);
        result.failed++;
        result.failures.push({
          id: order.id,
          orderNumber: order.orderNumber,
          error: error instanceof Error ? error.message : String(error),
        });
      }
      report();
    }
    if (result.aborted) break;
    if (succeeded) page = 1;
    await pause();
  }
  report();
  return result;
}
