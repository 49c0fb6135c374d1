// The changes that move a day's figures, from any terminal: orders, cash movements and
// expenses. Each one is handed to a change flush, so a burst makes one reload.
import { cashRegistersApi } from "../cash/cashRegistersApi";
import { expensesApi } from "../expenses/expensesApi";
import { ordersApi } from "../pos/orders/ordersApi";
import { changeFlush } from "./changeFlush";

/** Calls `reload` once per burst of changes; answers the stop of every subscription. */
export function followDayChanges(reload: () => void): () => void {
  let alive = true;
  const stops: (() => void)[] = [];
  const flush = changeFlush(reload);
  const keep = (stop: () => void) => (alive ? stops.push(stop) : stop());
  const subscriptions = [
    ordersApi.subscribeToOrders(() => flush.change()),
    cashRegistersApi.subscribeToTransactions(() => flush.change()),
    expensesApi.subscribeToExpenses(() => flush.change()),
  ];
  for (const s of subscriptions) s.then(keep).catch(() => {});
  return () => {
    alive = false;
    flush.cancel();
    stops.forEach((stop) => stop());
  };
}
