// A stock receipt on the receipt printer (else as a PDF invoice), named as the stock screens name
// suppliers and ingredients.
import { printPurchaseTicket } from "../customers/statements/eventTickets";
import type { Translate } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import type { Ingredient, StockReceipt, Supplier } from "./inventoryRecords";

export function printReceipt(
  receipt: StockReceipt,
  paid: number,
  names: { suppliers: readonly Supplier[]; ingredients: readonly Ingredient[] },
  t: Translate,
  fmt: (amount: unknown) => string,
): Promise<void> {
  return printPurchaseTicket(receipt, {
    t,
    fmt,
    toast,
    paid,
    supplierName:
      names.suppliers.find((s) => s.id === receipt.supplierId)?.name ?? receipt.reference ?? "",
    ingredientName: (id) => names.ingredients.find((i) => i.id === id)?.name ?? id,
  });
}
