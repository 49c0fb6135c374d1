// What an order still owes: its total and its tip, less what was paid, never below zero.
import { toMajor, toMinor } from "../pos/core/minorUnits";

export interface OwedFields {
  total?: number | null;
  tip?: number | null;
  amountPaid?: number | null;
}

/** The order's due amount (total + tip) in minor units. */
export const dueMinorOf = (o: OwedFields) => toMinor(o.total) + toMinor(o.tip);

/** What remains to pay, in major units, to the cent. */
export const owedOf = (o: OwedFields) =>
  toMajor(Math.max(0, dueMinorOf(o) - toMinor(o.amountPaid)));

/** The balance, in major units: total + tip − paid, below zero when more was paid than is due. */
export const balanceOf = (o: OwedFields) => toMajor(dueMinorOf(o) - toMinor(o.amountPaid));
