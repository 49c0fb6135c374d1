/**
 * A failure in words: its own message when it has a non-empty one, else `fallback`. Without a
 * fallback the failure is written out, so a text thrown by the host stands as it is.
 */
export function messageOf(error: unknown, fallback?: string): string {
  const message = (error as { message?: unknown } | null | undefined)?.message;
  if (typeof message === "string" && message) return message;
  return fallback ?? String(error);
}
