import { useCallback, useState } from "react";

/**
 * The number fields of a form that hold a text they refuse, by a key the form picks. A form whose
 * fields write at once keeps the last good value meanwhile and saves nothing while one is marked.
 */
export function useRefusedEntries() {
  const [refused, setRefused] = useState<ReadonlySet<string>>(() => new Set());
  const mark = useCallback(
    (key: string, on: boolean) =>
      setRefused((current) => {
        if (current.has(key) === on) return current;
        const next = new Set(current);
        if (on) next.add(key);
        else next.delete(key);
        return next;
      }),
    [],
  );
  const clear = useCallback(() => setRefused((c) => (c.size === 0 ? c : new Set())), []);
  return { refused, mark, clear };
}
