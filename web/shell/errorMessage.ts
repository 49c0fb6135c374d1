/**
 * A failure in words: its own message when it has a non-empty one, else `fallback`. Without a
 * fallback the failure is written out, so a text thrown by the host stands as it is.
 */
export function messageOf(error: unknown, fallback?: string): string {
  const message = (error as { message?: unknown } | null | undefined)?.message;
  if (typeof message === "string" && message) return message;
  return fallback ?? String(error);
}

/** The data server answered that the record or collection does not exist. */
export function isNotFound(error: unknown): boolean {
  return (error as { status?: unknown } | null | undefined)?.status === 404;
}

/**
 * A custom route's refusal code: the answer's `error`, else the error data's `error`, else the
 * error's message, else "unknown_error" (a thrown text stands as it is).
 */
export function routeErrorCode(error: unknown): string {
  const e = error as {
    response?: { error?: unknown };
    data?: { error?: unknown };
    message?: unknown;
  } | null;
  const code = e?.response?.error ?? e?.data?.error ?? e?.message;
  if (typeof code === "string" && code !== "") return code;
  return error === undefined || error === null || typeof error === "object"
    ? "unknown_error"
    : String(error);
}
