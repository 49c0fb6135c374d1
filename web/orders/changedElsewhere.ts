// The refusal of an edit another terminal overtook, said the same way wherever an order is edited.
import { ORDER_CHANGED } from "../pos/orders/ordersApi";
import { routeErrorCode } from "../shell/errorMessage";
import type { Translate } from "../i18n/translation";
import { toastError } from "../shell/providers/toast";

export const isChangedElsewhere = (error: unknown) => routeErrorCode(error) === ORDER_CHANGED;

/** The order was read again with the other terminal's change: the staff check it and save. */
export function toastChangedElsewhere(t: Translate) {
  toastError(
    t("orders.view.changed_elsewhere", "Changed on another terminal"),
    t(
      "orders.view.changed_elsewhere_desc",
      "The order was reloaded with that change; check it and save again.",
    ),
  );
}

/** Both terminals changed the same detail: the edit was saved, this terminal's value kept. */
export function toastBothChanged(t: Translate) {
  toastError(
    t("orders.view.changed_elsewhere", "Changed on another terminal"),
    t(
      "orders.view.changed_elsewhere_kept",
      "Another terminal changed the same detail meanwhile: this terminal's change was kept.",
    ),
  );
}
