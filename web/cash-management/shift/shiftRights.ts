/** The rights of the drawer's shift: opening it with its float, moving cash, closing it. */
export const SHIFT_RIGHTS = [
  "cash.opening_balance.edit",
  "cash.transaction.create",
  "cash.shift.close",
] as const;

export type ShiftRight = (typeof SHIFT_RIGHTS)[number];
