// The data server's answer to a cash-out, transfer or cash expense that would take a register below
// zero: nothing written, and the figures of the question to ask before sending it again.

export interface RegisterNegative {
  current: number;
  amount: number;
  result: number;
}

const figure = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

/** The figures of a `register_negative` refusal; null for any other outcome. */
export function registerNegativeOf(error: unknown): RegisterNegative | null {
  const data = (error as { response?: { data?: Record<string, unknown> } } | null)?.response?.data;
  if (!data || data.code !== "register_negative") return null;
  return {
    current: figure(data.currentBalance),
    amount: figure(data.amount),
    result: figure(data.resultingBalance),
  };
}
