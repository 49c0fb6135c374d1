import { WifiOff } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { isServerTerminal } from "../cloud/cloudBridge";
import { useTranslation } from "../../i18n/translation";

/**
 * The red marker while the data server does not answer. It sits at the bottom corner and lets
 * clicks through, so the top bar (Back, Log Out, the titles) stays usable during an outage. On
 * the server terminal it is this terminal's own data server that stopped; `hostStatus` is the
 * host's word on bringing it back.
 */
export function OfflineBanner({ hostStatus }: { hostStatus?: ReactNode }) {
  const { t } = useTranslation();
  const [ownServer, setOwnServer] = useState(false);
  useEffect(() => {
    let live = true;
    void isServerTerminal().then((yes) => live && setOwnServer(yes));
    return () => {
      live = false;
    };
  }, []);
  return (
    <div
      role="alert"
      aria-live="assertive"
      className="sync-banner-critical pointer-events-none fixed bottom-4 start-4 z-toast flex max-w-md items-start gap-3 rounded-lg bg-destructive px-4 py-2 text-sm text-destructive-foreground shadow-lg"
      data-testid="offline-banner"
    >
      <WifiOff className="mt-0.5 size-5 shrink-0" aria-hidden="true" />
      <div className="flex-1">
        <p data-testid="offline-banner-message">
          {ownServer
            ? t(
                "sync.offline_own_server",
                "Offline: this terminal's own data server stopped. Changes stay on this till and are saved when it is back.",
              )
            : t(
                "kds.offline",
                "Offline: the data server is not answering. Changes stay on this till and are saved when it is back.",
              )}
        </p>
        {hostStatus ? (
          <p className="mt-1 text-xs" data-testid="offline-banner-host">
            {hostStatus}
          </p>
        ) : null}
      </div>
    </div>
  );
}
