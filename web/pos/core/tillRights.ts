// The till's rights and the words of each refusal, checked one way everywhere on the screen.
import { useCallback } from "react";
import { needsRight } from "../../shell/access/rightNames";
import { usePermission } from "../../shell/access/usePermission";
import { useTranslation } from "../../i18n/translation";
import { toastError } from "../../shell/providers/toast";

export const EDIT_LINE_RIGHTS = ["pos_edit_note", "pos_change_quantity", "pos_change_price"];

const REFUSALS: Record<string, [key: string, english: string]> = {
  pos_add_item: ["no_permission_add_item", "You do not have permission to add items to the cart."],
  edit_line: ["no_permission_edit_item", "You don't have permission to edit items."],
  pos_change_quantity: ["no_permission_change_quantity", "You cannot change quantity."],
  pos_change_price: ["no_permission_change_price", "You cannot change price."],
  pos_remove_item: ["no_permission_remove_item", "You do not have permission to remove items."],
  pos_apply_discount: [
    "no_permission_apply_discount",
    "You do not have permission to apply discounts.",
  ],
  pos_send_to_kitchen: [
    "no_permission_send_kitchen",
    "You do not have permission to send orders to kitchen.",
  ],
  pos_hold_order: ["no_permission_hold_order", "You do not have permission to hold orders."],
  pos_clear_cart: ["no_permission_clear_cart", "You do not have permission to clear the cart."],
  pos_select_payment: [
    "no_permission_access_payment",
    "You do not have permission to access payment.",
  ],
  pos_select_table: ["no_permission_select_table", "You do not have permission to select tables."],
  pos_select_customer: [
    "no_permission_select_customer",
    "You do not have permission to select/edit customers.",
  ],
  pos_open_drawer: [
    "no_permission_open_drawer",
    "You don't have permission to open the cash drawer.",
  ],
  livreur_assign: ["no_permission_assign_driver", "You do not have permission to assign a driver."],
  waiter_assign: ["no_permission_assign_waiter", "You do not have permission to assign a waiter."],
};

/**
 * `allowed(right)` is true when the user holds it; otherwise the refusal toast shows and it is
 * false. `"edit_line"` stands for any of the line editor's rights.
 */
export function useTillGuard() {
  const { check, checkAny, isMounted } = usePermission();
  const { t } = useTranslation();
  const allowed = useCallback(
    (right: string) => {
      if (right === "edit_line" ? checkAny(EDIT_LINE_RIGHTS) : check(right)) return true;
      const [key, english] = REFUSALS[right];
      const needed = right === "edit_line" ? EDIT_LINE_RIGHTS[0] : right;
      toastError(
        t("access_denied", "Access Denied"),
        `${t(key, english)} ${needsRight(t, needed)}`,
      );
      return false;
    },
    [check, checkAny, t],
  );
  /** Whether a button shows a lock: only once mounted, as rights are unknown before. */
  const locked = useCallback((right: string) => isMounted && !check(right), [check, isMounted]);
  return { allowed, locked, check };
}
