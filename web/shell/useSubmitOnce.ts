// A dialog's submit that runs once at a time: a second tap while the first is still being
// answered does nothing, however quickly it follows (the guard is a ref, not a rendered state).
import { useCallback, useRef, useState } from "react";

export function useSubmitOnce() {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const run = useCallback(async (work: () => unknown): Promise<void> => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return { run, busy };
}
