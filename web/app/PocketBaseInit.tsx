import { useEffect, useRef } from "react";
import { useNavigate } from "react-router";
import { useUserStore } from "../shell/access/userStore";
import { useCloudStore } from "../shell/cloud/useCloudStore";
import "./syncRegistrations";
import { useDataServerStatusText } from "../shell/sync/dataServerStatus";
import { SyncSession } from "../shell/sync/syncOrchestrator";
import { syncRegistry } from "../shell/sync/syncRegistry";
import { useSyncStatusStore } from "../shell/sync/syncStatus";
import { SyncStatusBanner } from "../shell/sync/SyncStatusBanner";

/** Loads and keeps live the shared data while a user is signed in; shows only the banner. */
export function PocketBaseInit() {
  const navigateNow = useNavigate();
  // The router gives a new navigate on each path change; the session must not restart for it.
  const navigate = useRef(navigateNow);
  navigate.current = navigateNow;
  const userId = useUserStore((s) => s.currentUser?.id ?? null);
  const configVersion = useCloudStore((s) => s.configVersion);
  const session = useRef<SyncSession | null>(null);
  const seenVersion = useRef(configVersion);
  const hostStatus = useDataServerStatusText();

  useEffect(() => {
    const stops = syncRegistry.pageListeners().map((install) => install());
    return () => stops.forEach((stop) => stop());
  }, []);

  useEffect(() => {
    if (!userId) {
      useSyncStatusStore.getState().resetAll();
      return;
    }
    const current = new SyncSession((path, options) => navigate.current(path, options));
    session.current = current;
    void current.start();
    return () => {
      current.stop();
      if (session.current === current) session.current = null;
    };
  }, [userId]);

  useEffect(() => {
    if (configVersion === seenVersion.current) return;
    seenVersion.current = configVersion;
    void session.current?.rewireCloud();
  }, [configVersion]);

  return (
    <SyncStatusBanner
      onRetry={() => void session.current?.retry()}
      hostStatus={hostStatus || undefined}
    />
  );
}
