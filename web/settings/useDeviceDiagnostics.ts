import { useCallback, useEffect, useState } from "react";
import type { DeviceLogEntry } from "./deviceManagers";

interface Diagnosed<Status> {
  getStatus(): Status;
  subscribeStatus(listener: (status: Status) => void): () => void;
  getLogs(): DeviceLogEntry[];
  clearLogs(): void;
}

const REFRESH_MS = 1500;

/**
 * A device manager as a tab shows it: its status, log and `extra` (what else the tab reads),
 * copied on every status change and every 1.5 s while the tab is open.
 */
export function useDeviceDiagnostics<Status, M extends Diagnosed<Status>, Extra>(
  load: () => Promise<M | null>,
  initial: Status,
  readExtra: (manager: M) => Extra,
  emptyExtra: Extra,
) {
  const [manager, setManager] = useState<M | null>(null);
  const [status, setStatus] = useState<Status>(initial);
  const [logs, setLogs] = useState<DeviceLogEntry[]>([]);
  const [extra, setExtra] = useState<Extra>(emptyExtra);

  useEffect(() => {
    let live = true;
    let unsubscribe = () => {};
    let timer: ReturnType<typeof setInterval> | undefined;
    void load().then((m) => {
      if (!live || !m) return;
      setManager(m);
      const read = () => {
        setStatus(m.getStatus());
        setLogs(m.getLogs());
        setExtra(readExtra(m));
      };
      unsubscribe = m.subscribeStatus(read);
      timer = setInterval(read, REFRESH_MS);
    });
    return () => {
      live = false;
      unsubscribe();
      if (timer) clearInterval(timer);
    };
    // The manager and what the tab reads of it are fixed for the tab's life.
  }, []);

  const reread = useCallback(() => {
    if (!manager) return;
    setStatus(manager.getStatus());
    setLogs(manager.getLogs());
    setExtra(readExtra(manager));
  }, [manager]);

  const clearLogs = useCallback(() => {
    manager?.clearLogs();
    setLogs([]);
  }, [manager]);

  return { manager, status, logs, clearLogs, extra, reread };
}
