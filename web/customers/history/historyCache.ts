// The history page's figures, kept for a minute under keys that start with the customer's id.
export const CACHE_FRESH_MS = 60_000;

type Entry = { value: unknown; at: number } | { pending: Promise<unknown> };
const cache = new Map<string, Entry>();

export const cacheKey = (...parts: (string | number)[]) => parts.join("::");

/** A fresh value at once; a request in flight is shared; a failure leaves no entry. */
export function cached<T>(key: string, load: () => Promise<T>, now = Date.now): Promise<T> {
  const entry = cache.get(key);
  if (entry && "pending" in entry) return entry.pending as Promise<T>;
  if (entry && now() - entry.at < CACHE_FRESH_MS) return Promise.resolve(entry.value as T);
  const pending = load().then(
    (value) => {
      cache.set(key, { value, at: now() });
      return value;
    },
    (error) => {
      cache.delete(key);
      throw error;
    },
  );
  cache.set(key, { pending });
  return pending;
}

/** Forgets every figure of one customer. */
export function dropCustomer(customerId: string): void {
  for (const key of [...cache.keys()]) if (key.startsWith(`${customerId}::`)) cache.delete(key);
}
