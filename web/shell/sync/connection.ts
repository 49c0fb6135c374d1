// Whether the data server answers: a light health probe while a user is signed in. One slow
// answer or one save that got none proves nothing on a loaded machine, so the till is marked
// offline only after several probes in a row went unanswered; a save that got no answer only
// has the next probe go at once. Pages show the marker and act on the return.
import { create } from "zustand";
import { pb } from "../pb";

export const HEALTH_EVERY_MS = 2_000;
/** After an unanswered probe the next goes sooner, so a real stop is told within 5 s. */
export const HEALTH_RETRY_MS = 750;
export const HEALTH_TIMEOUT_MS = 1_500;
/** Unanswered probes in a row before the till counts as offline. */
export const UNANSWERED_BEFORE_OFFLINE = 3;

export const useConnectionStore = create<{ online: boolean }>(() => ({ online: true }));

/** A request that got no answer at all (not a refusal, not a request the page cancelled). */
export function isUnreachable(error: unknown): boolean {
  const e = error as { status?: unknown; isAbort?: unknown } | null;
  return Boolean(e) && e?.status === 0 && e?.isAbort !== true;
}

/** Set by the running watch: its next probe, now. */
let probeNow: (() => void) | null = null;

/** A save got no answer: the watch asks the server at once instead of waiting its turn. */
export function reportUnreachable(): void {
  probeNow?.();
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
  let probing = false;
  let unanswered = 0;
  let answeredYet = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tick = async () => {
    clearTimeout(timer);
    probing = true;
    const ok = await probe();
    probing = false;
    if (stopped) return;
    const recovered = ok && (unanswered > 0 || !answeredYet);
    answeredYet ||= ok;
    unanswered = ok ? 0 : unanswered + 1;
    const online = useConnectionStore.getState().online;
    if (ok && !online) useConnectionStore.setState({ online: true });
    if (online && unanswered >= UNANSWERED_BEFORE_OFFLINE)
      useConnectionStore.setState({ online: false });
    if (recovered) for (const listener of answerListeners) listener();
    timer = setTimeout(() => void tick(), ok ? HEALTH_EVERY_MS : HEALTH_RETRY_MS);
  };
  const kick = () => {
    if (!stopped && !probing) void tick();
  };
  probeNow = kick;
  void tick();
  return () => {
    stopped = true;
    clearTimeout(timer);
    if (probeNow === kick) probeNow = null;
  };
}

const answerListeners = new Set<() => void>();

/**
 * Calls `answered` each time a probe answers after one that did not, and at the first answer
 * of each watch: the moments to deliver what waited for the server, even through an outage too
 * short to mark the till offline.
 */
export function onAnswered(answered: () => void): () => void {
  answerListeners.add(answered);
  return () => answerListeners.delete(answered);
}

/** Calls `back` each time the data server answers again after it did not. */
export function onBackOnline(back: () => void): () => void {
  return useConnectionStore.subscribe((now, before) => {
    if (now.online && !before.online) back();
  });
}
