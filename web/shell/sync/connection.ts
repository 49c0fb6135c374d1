// Whether the data server answers: a light health probe every two seconds while a user is
// signed in, and any save that could not reach it. Pages show the marker and act on the return.
import { create } from "zustand";
import { pb } from "../pb";

export const HEALTH_EVERY_MS = 2_000;
export const HEALTH_TIMEOUT_MS = 1_500;

export const useConnectionStore = create<{ online: boolean }>(() => ({ online: true }));

/** A request that got no answer at all (not a refusal, not a request the page cancelled). */
export function isUnreachable(error: unknown): boolean {
  const e = error as { status?: unknown; isAbort?: unknown } | null;
  return Boolean(e) && e?.status === 0 && e?.isAbort !== true;
}

export function reportUnreachable(): void {
  if (useConnectionStore.getState().online) useConnectionStore.setState({ online: false });
}

async function answers(): Promise<boolean> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), HEALTH_TIMEOUT_MS);
  try {
    const response = await fetch(`${pb.baseURL}/api/health`, {
      cache: "no-store",
      signal: abort.signal,
    });
    return response.ok;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

/** Probes until stopped; answers the stop. */
export function watchConnection(probe: () => Promise<boolean> = answers): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tick = async () => {
    const ok = await probe();
    if (stopped) return;
    if (ok !== useConnectionStore.getState().online) useConnectionStore.setState({ online: ok });
    timer = setTimeout(() => void tick(), HEALTH_EVERY_MS);
  };
  void tick();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}

/** Calls `back` each time the data server answers again after it did not. */
export function onBackOnline(back: () => void): () => void {
  return useConnectionStore.subscribe((now, before) => {
    if (now.online && !before.online) back();
  });
}
