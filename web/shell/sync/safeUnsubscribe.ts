/**
 * Wraps a realtime unsubscribe function so that closing a subscription on a lost connection
 * never raises: both a thrown error and a failed promise are swallowed.
 */
export function safeUnsubscribe(unsubscribe: () => unknown): () => void {
  return () => {
    try {
      const result = unsubscribe();
      if (result && typeof (result as Promise<unknown>).then === "function")
        (result as Promise<unknown>).catch(() => {});
    } catch {
      // The connection is gone; there is nothing left to close.
    }
  };
}

/** Ends subscriptions a screen started, whether or not they have finished opening. */
export function endSubscriptions(pending: readonly Promise<() => void>[]): void {
  for (const stop of pending) void stop.then((end) => safeUnsubscribe(end)()).catch(() => {});
}
