// The order page's edit mode: one working copy, line changes written at once (one write in
// flight, the newest queued), order-level changes written with the next write or by Save.
import { useCallback, useMemo, useRef, useState } from "react";
import { withReceived, type CartLine } from "../pos/orders/cartLines";
import { numberOrZero } from "../pos/core/minorUnits";
import type { Order } from "../pos/orders/orderTypes";
import { changesWhatIsOwed, mergeEdit } from "../pos/orders/orderMerge";
import { ordersApi } from "../pos/orders/ordersApi";
import { useOrdersStore } from "../pos/orders/useOrdersStore";
import { useSettingsStore } from "../settings/useSettingsStore";
import { useUserStore } from "../shell/access/userStore";
import { clientId } from "../shell/clientId";
import { useTranslation } from "../i18n/translation";
import { toast, toastError } from "../shell/providers/toast";
import { isChangedElsewhere, toastBothChanged, toastChangedElsewhere } from "./changedElsewhere";
import { editRefusalText, refusedField } from "./editRefusal";
import { balanceOf } from "./owed";
import { deliverLineToKitchen, sendLineToKitchen } from "./lineKitchenSend";
import {
  afterSend,
  editStamp,
  editedForResend,
  newLineOf,
  quantityStep,
  sendPendingPlan,
  serialWriter,
  weighedLine,
  weighedLineWasSent,
  withTotals,
  type PickableProduct,
} from "./orderEdit";
import { reloadStores } from "../shell/sync/storeLoads";

export type OrderChanges = Partial<
  Pick<
    Order,
    | "status"
    | "discount"
    | "tax"
    | "tip"
    | "note"
    | "customer"
    | "customerId"
    | "customerName"
    | "customerPhone"
  >
>;

const linesOf = (order: Order): CartLine[] => order.items as unknown as CartLine[];

function workingCopy(order: Order): Order {
  const items = (order.items as Record<string, unknown>[]).map((line) => ({
    ...line,
    selectedAddons: Array.isArray(line.selectedAddons) ? [...line.selectedAddons] : [],
  }));
  return { ...order, items, customer: order.customer ? { ...order.customer } : null };
}

/** An edit of a paid order the member declined: the stored order stays, nothing was written. */
export class PaidEditDeclined extends Error {
  constructor() {
    super("paid_edit_declined");
  }
}

/** Whether writing `edit` over `stored` changes what a paid order owes, so the member confirms. */
const needsPaidConfirm = (stored: Order, edit: Order) =>
  stored.paymentStatus === "paid" && changesWhatIsOwed(stored, edit);

/** The question put to the member before a paid order's lines or amounts change. */
export interface PaidEditQuestion {
  /** What the order would then owe: total + tip − paid. */
  balance: number;
  answer: (confirmed: boolean) => void;
}

export function useOrderEditor(loaded: Order | null) {
  const { t } = useTranslation();
  const [draft, setDraftState] = useState<Order | null>(null);
  const [weighing, setWeighing] = useState<string | null>(null);
  const [paidQuestion, setPaidQuestion] = useState<PaidEditQuestion | null>(null);
  const current = useRef<Order | null>(null);
  // The `updated` of the order as this editor last read or wrote it, and that order itself: what
  // this editor changed since is what goes again when another terminal wrote first.
  const stamp = useRef<Date | undefined>(undefined);
  const base = useRef<Order | null>(null);

  const setDraft = useCallback((next: Order | null) => {
    current.current = next;
    setDraftState(next);
  }, []);

  /**
   * The order as stored (maybe with another terminal's lines, payment and kitchen state) becomes
   * the copy, with the changes this editor made since its last read made on it again.
   */
  const takeStored = useCallback((fresh: Order) => {
    stamp.current = fresh.updated;
    const read = base.current ?? fresh;
    base.current = fresh;
    if (!current.current) return;
    const { merged } = mergeEdit(read, current.current, fresh);
    current.current = merged;
    setDraftState(merged);
  }, []);

  const ask = useCallback(
    (edit: Order) =>
      new Promise<boolean>((resolve) =>
        setPaidQuestion({
          balance: balanceOf(edit),
          answer: (confirmed) => {
            setPaidQuestion(null);
            resolve(confirmed);
          },
        }),
      ),
    [],
  );

  /** The member declined: the copy is the stored order again. */
  const keepStored = useCallback(
    (stored: Order) => {
      stamp.current = stored.updated;
      base.current = stored;
      setDraft(workingCopy(stored));
      return Promise.reject(new PaidEditDeclined());
    },
    [setDraft],
  );

  const write = useMemo(() => {
    const send = async (order: Order) => {
      const stored = await useOrdersStore.getState().updateOrder(
        {
          ...order,
          ifUpdated: stamp.current ?? order.updated,
          updatedBy: editStamp(useUserStore.getState().currentUser?.name, clientId),
        },
        { base: base.current ?? order, onConflict: () => toastBothChanged(t) },
      );
      // Overtaken by another terminal, the edit went again on its state: the copy takes it.
      if (stored) takeStored(stored);
    };
    return serialWriter<Order>(async (order) => {
      // A paid order's lines or amounts change only once the member has seen what it would owe.
      const read = base.current;
      if (read && needsPaidConfirm(read, order) && !(await ask(order))) return keepStored(read);
      try {
        await send(order);
      } catch (error) {
        if (isChangedElsewhere(error)) {
          const fresh = await ordersApi.getById(order.id).catch((e) => {
            console.error("[OrderEditor] reload failed:", e);
            return null;
          });
          if (!fresh) throw error;
          takeStored(fresh);
          // Paid meanwhile: the edit, made on the order as read again, waits for the member.
          const merged = current.current;
          if (!merged || !needsPaidConfirm(fresh, merged)) throw error;
          if (!(await ask(merged))) return keepStored(fresh);
          return send(merged);
        }
        // A refused tip goes back to the stored one, or every later write would carry it.
        if (refusedField(error) === "tip" && current.current && base.current)
          setDraft(withTotals({ ...current.current, tip: base.current.tip }));
        throw error;
      }
    });
  }, [takeStored, setDraft, t, ask, keepStored]);

  const start = useCallback(() => {
    if (!loaded) return;
    stamp.current = loaded.updated;
    base.current = loaded;
    setDraft(workingCopy(loaded));
    reloadStores("customers");
  }, [loaded, setDraft]);

  const cancel = useCallback(() => setDraft(null), [setDraft]);

  const change = useCallback(
    (changes: OrderChanges) => {
      if (current.current) setDraft(withTotals({ ...current.current, ...changes }));
    },
    [setDraft],
  );

  const changedElsewhere = useCallback(() => toastChangedElsewhere(t), [t]);

  /** Replaces the working copy's lines and writes the whole copy; resolves once it is stored. */
  const commit = useCallback(
    (lines: CartLine[]): Promise<void> => {
      const base = current.current;
      if (!base) return Promise.resolve();
      const next = withTotals({ ...base, items: lines as Order["items"] });
      setDraft(next);
      return write(next).catch((error: unknown) => {
        // The lines stay in the copy and go with the next write, on the order as read again.
        if (isChangedElsewhere(error)) changedElsewhere();
        throw error;
      });
    },
    [setDraft, write, changedElsewhere],
  );

  const replaceLine = (cartId: string, line: CartLine | null): CartLine[] => {
    const lines = current.current ? linesOf(current.current) : [];
    return line
      ? lines.map((l) => (l.cartId === cartId ? line : l))
      : lines.filter((l) => l.cartId !== cartId);
  };
  const lineOf = (cartId: string) =>
    (current.current ? linesOf(current.current) : []).find((l) => l.cartId === cartId);

  const orderOfPage = () => loaded ?? (current.current as Order);

  /** A deletion ticket: printed only, nothing to mark. */
  const printDeletion = (line: CartLine, units: number) =>
    sendLineToKitchen(orderOfPage(), line, { units, isDeletion: true });

  /** Whether the kitchen received the units; when not, the send has said which and why. */
  const received = async (line: CartLine, units: number) =>
    (await deliverLineToKitchen(orderOfPage(), line, { units })) !== null;

  const step = async (cartId: string, d: 1 | -1) => {
    const line = lineOf(cartId);
    if (!line) return;
    if (line.isWeight) return setWeighing(cartId);
    const tickets = useSettingsStore.getState().sendKitchenDeletionTicket === true;
    let plan = quantityStep(line, d, tickets);
    if (plan.deletionUnits > 0) await printDeletion(line, plan.deletionUnits);
    if (plan.sendUnits > 0) plan = afterSend(line, plan, await received(line, plan.sendUnits));
    await commit(replaceLine(cartId, plan.line)).catch((error) =>
      console.error("[OrderList] Instant sync failed:", error),
    );
  };

  const weigh = async (cartId: string, weight: number) => {
    const line = lineOf(cartId);
    setWeighing(null);
    if (!line) return;
    const weighed = weighedLine(line, weight);
    // A line the kitchen had goes again at its new weight, and counts as sent once received.
    const got = weighedLineWasSent(line)
      ? await deliverLineToKitchen(orderOfPage(), line, { units: 1, weight })
      : null;
    await commit(replaceLine(cartId, got ? withReceived([weighed], [got])[0] : weighed)).catch(
      (error) => console.error("[OrderList] Weight sync failed:", error),
    );
  };

  const add = async (product: PickableProduct) => {
    if (!current.current) return;
    const line = newLineOf(product, globalThis.crypto.randomUUID());
    try {
      await commit([...linesOf(current.current), line]);
      toast({
        title: t("common.success", "Success"),
        description: `${product.name}${t("orders.view.added_synced", " added and synced.")}`,
      });
    } catch (error) {
      if (!(error instanceof PaidEditDeclined))
        toastError(
          t("common.error", "Error"),
          t("orders.view.error_add_sync", "Failed to sync addition."),
        );
    }
    if (product.isWeight) setWeighing(line.cartId);
  };

  const sendPending = async (cartId: string) => {
    const line = lineOf(cartId);
    const plan = line && sendPendingPlan(line);
    if (!line || !plan) return;
    const got = await deliverLineToKitchen(orderOfPage(), line, { units: plan.units });
    // Marked on the line as it is now: a change made during the send is kept.
    const now = lineOf(cartId);
    if (!got || !now) return;
    try {
      await commit(replaceLine(cartId, withReceived([now], [got])[0]));
      toast({
        title: t("common.success", "Success"),
        description: `${line.name}${t("orders.view.sent_synced", " sent to kitchen and synced.")}`,
      });
    } catch (error) {
      console.error("[OrderList] Instant sync failed:", error);
    }
  };

  const edit = (cartId: string, changes: { basePrice?: number; note?: string }) => {
    const line = lineOf(cartId);
    if (!line) return;
    const next = editedForResend(line, {
      ...changes,
      ...(changes.basePrice !== undefined ? { basePrice: numberOrZero(changes.basePrice) } : {}),
    });
    void commit(replaceLine(cartId, next)).catch((error) =>
      console.error("[OrderList] Instant sync failed:", error),
    );
  };

  /** Writes the working copy; true once stored (the page then leaves). */
  const save = useCallback(async (): Promise<boolean> => {
    if (!current.current) return false;
    const asked = current.current.status;
    const moved = asked !== base.current?.status;
    try {
      await write(current.current);
      await useOrdersStore
        .getState()
        .syncOrders()
        .catch(() => {});
      // The server keeps a closed order closed: a status it did not take is said, not hidden.
      const kept = base.current?.status;
      if (moved && kept && kept !== asked) {
        toastError(
          t("common.error", "Error"),
          t(
            "orders.view.status_kept",
            "Saved, but the order stays {{status}}: a closed order does not go back to the kitchen.",
            { status: t(`status.${kept}`, kept) },
          ),
        );
        return false;
      }
      toast({
        title: t("common.success", "Success"),
        description: t("orders.view.success_updated", "Order updated successfully"),
      });
      return true;
    } catch (error) {
      if (isChangedElsewhere(error)) changedElsewhere();
      else if (!(error instanceof PaidEditDeclined))
        toastError(t("common.error", "Error"), editRefusalText(error, t));
      return false;
    }
  }, [t, write, changedElsewhere]);

  const weighingLine = weighing ? (lineOf(weighing) ?? null) : null;
  return {
    draft,
    editing: draft !== null,
    start,
    cancel,
    change,
    follow: takeStored,
    step,
    weigh,
    add,
    sendPending,
    edit,
    save,
    weighingLine,
    weighLine: setWeighing,
    paidQuestion,
  };
}
