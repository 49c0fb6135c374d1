// A 60-second memo for the owner-analytics bundles. Any change of an order empties it and raises
// the generation, which those screens put into their keys.

const FRESH_MS = 60_000;

type Entry = { running: Promise<unknown> } | { value: unknown; storedAt: number };

const entries = new Map<string, Entry>();
let generation = 0;

export function cachedBundle<T>(key: string, producer: () => Promise<T>): Promise<T> {
  const entry = entries.get(key);
  if (entry && "running" in entry) return entry.running as Promise<T>;
  if (entry && Date.now() - entry.storedAt < FRESH_MS) return Promise.resolve(entry.value as T);
  const running = producer().then(
    (value) => {
      if (entries.get(key) === mine) entries.set(key, { value, storedAt: Date.now() });
      return value;
    },
    (error) => {
      // A failure is never memorised: the next call runs the producer again.
      if (entries.get(key) === mine) entries.delete(key);
      throw error;
    },
  );
  const mine: Entry = { running };
  entries.set(key, mine);
  return running;
}

export function getOwnerAnalyticsCacheGeneration(): number {
  return generation;
}

export function invalidateOwnerAnalyticsCache(): void {
  entries.clear();
  generation += 1;
}
