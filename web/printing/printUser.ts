// The operator name printed on tickets.
import { useUserStore } from "../shell/access/userStore";

export interface PrintUserInput {
  name?: string | null;
  userId?: string | null;
  updatedBy?: string | null;
  useCurrentUser?: boolean;
}

// Read from the user store at the call site; either may throw while the store is not ready.
export interface PrintUserSource {
  users?: () => ReadonlyArray<{ id: string; name?: string }>;
  currentUserName?: () => string | null | undefined;
}

// An order's `updatedBy` is the user name, ":" and where the write came from.
export function parseOperatorName(text: unknown): string {
  if (typeof text !== "string") return "";
  const colon = text.indexOf(":");
  return (colon < 0 ? text : text.slice(0, colon)).trim();
}

const trimmed = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

function attempt(step: () => unknown): string {
  try {
    return trimmed(step());
  } catch {
    return "";
  }
}

/** The rule of the operator's name, over the user lists `source` gives. */
export function printUserNameOf(input: PrintUserInput, source: PrintUserSource = {}): string {
  const steps: Array<() => unknown> = [
    () => input.name,
    () => (input.userId ? source.users?.().find((u) => u.id === input.userId)?.name : ""),
    () => parseOperatorName(input.updatedBy),
    () => (input.useCurrentUser === false ? "" : source.currentUserName?.()),
  ];
  for (const step of steps) {
    const name = attempt(step);
    if (name) return name;
  }
  return "";
}

const userStore: PrintUserSource = {
  users: () => useUserStore.getState().users,
  currentUserName: () => useUserStore.getState().currentUser?.name,
};

/**
 * The name printed for a record: its own name, its user's, the operator of its `updatedBy`,
 * else (unless `useCurrentUser` is false) the signed-in user's; empty when none.
 */
export function resolvePrintUserName(input: PrintUserInput): string {
  return printUserNameOf(input, userStore);
}

/** The signed-in user's name, or empty text. */
export function currentPrintUserName(): string {
  return attempt(() => userStore.currentUserName?.());
}
