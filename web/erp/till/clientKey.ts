const base36 = (n: number) =>
  Array.from({ length: n }, () => Math.floor(Math.random() * 36).toString(36)).join("");

/** One key per sale attempt, so the data server tells a retry from a new sale. */
export function newClientKey(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function")
    return crypto.randomUUID();
  return `erp-${Date.now()}-${base36(8)}`;
}

export function newHoldKey(): string {
  return `hold-${Date.now()}-${base36(6)}`;
}
