// What the host says of this terminal's own data server when it ends on its own: stopped,
// starting again, back, or given up after its last try. Only the server terminal hears it.
import { useEffect, useState } from "react";
import { isDesktopHost, listen } from "../bridge";
import { useTranslation, type Translate } from "../../i18n/translation";

export const DATA_SERVER_STATUS_EVENT = "data-server-status";

export interface DataServerStatus {
  state: "stopped" | "starting" | "back" | "gave_up";
  attempt: number;
  max_attempts: number;
  retry_in_seconds: number;
  code: string;
  message: string;
}

/** The banner's line for the last status; nothing once the server is back. */
export function dataServerStatusText(status: DataServerStatus | null, t: Translate): string {
  if (!status) return "";
  const vars = {
    attempt: status.attempt,
    max: status.max_attempts,
    seconds: status.retry_in_seconds,
  };
  switch (status.state) {
    case "stopped":
      return t(
        "sync.data_server_stopped",
        "This terminal's data server stopped. Starting it again in {{seconds}} s (try {{attempt}} of {{max}}).",
        vars,
      );
    case "starting":
      return t(
        "sync.data_server_starting",
        "Starting this terminal's data server again (try {{attempt}} of {{max}})…",
        vars,
      );
    case "gave_up":
      return t(
        "sync.data_server_gave_up",
        "This terminal's data server stopped and could not be started again. Restart Quenzo.",
      );
    default:
      return "";
  }
}

/** The last status the host sent since this page loaded. */
export function useDataServerStatus(): DataServerStatus | null {
  const [status, setStatus] = useState<DataServerStatus | null>(null);
  useEffect(() => {
    if (!isDesktopHost) return;
    let unlisten: (() => Promise<void>) | undefined;
    let live = true;
    listen<DataServerStatus>(DATA_SERVER_STATUS_EVENT, (event) => setStatus(event.payload))
      .then((stop) => {
        if (live) unlisten = stop;
        else void stop();
      })
      .catch((error) => console.warn("[Sync] Could not follow the data server's status:", error));
    return () => {
      live = false;
      void unlisten?.();
    };
  }, []);
  return status;
}

/** The banner's line for what the host last said, in the user's language ("" when nothing). */
export function useDataServerStatusText(): string {
  const { t } = useTranslation();
  return dataServerStatusText(useDataServerStatus(), t);
}
