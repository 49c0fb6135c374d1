/** The ways of payment a register may accept: the stored value, its text key and its English. */
export const REGISTER_METHODS = [
  ["cash", "common.cash", "Cash"],
  ["ewallet", "common.ewallet", "E-Wallet"],
  ["card", "common.card", "Card"],
  ["other", "common.other", "Other"],
] as const;
