import { useEffect } from "react";

/** Closes a dialog `ms` after `done` turns true, once its confirmation has been seen. */
export function useCloseAfter(done: boolean, onOpenChange: (open: boolean) => void, ms: number) {
  useEffect(() => {
    if (!done) return;
    const timer = setTimeout(() => onOpenChange(false), ms);
    return () => clearTimeout(timer);
  }, [done, onOpenChange, ms]);
}
