import { useEffect, useState } from "react";

/** The host's heartbeat comes every minute: three without an answer make the link stale. */
export const LINK_STALE_MS = 3 * 60_000;

/**
 * Whether the link is up now by its last answer: the last heartbeat was answered, and not too
 * long ago (a host whose poller stopped answering keeps saying "connected").
 */
export function linkAnswered(
  connected: boolean,
  lastHeartbeat: number | null | undefined,
  nowMs: number,
): boolean {
  if (!connected || !lastHeartbeat || lastHeartbeat <= 0) return false;
  return nowMs - lastHeartbeat * 1000 <= LINK_STALE_MS;
}

/** The current time, renewed every `everyMs` while the component is shown. */
export function useNow(everyMs = 15_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), everyMs);
    return () => window.clearInterval(timer);
  }, [everyMs]);
  return now;
}
