import { lazy, Suspense, useEffect, useState } from "react";
import { getSettingsDeviceStore } from "../useSettingsStore";
import { useSetupWizardStore } from "./useSetupWizardStore";
import { KEY_APP_MODE } from "../../shell/startupGate";

export const SETUP_COMPLETED_KEY = "quenzo_setup_completed";

const SetupWizard = lazy(() => import("./SetupWizard"));

/** Whether this terminal still owes its first-time setup: a server terminal not yet finished. */
export async function setupPending(): Promise<boolean> {
  const store = getSettingsDeviceStore();
  const [mode, done] = await Promise.all([
    store.getItem<unknown>(KEY_APP_MODE),
    store.getItem<unknown>(SETUP_COMPLETED_KEY),
  ]);
  return mode === "server" && done !== "true";
}

/** Opens the wizard by itself on a server terminal until it is finished, or when asked to. */
export function FirstTimeSetupGate() {
  const [auto, setAuto] = useState(false);
  const isOpen = useSetupWizardStore((s) => s.isOpen);
  const close = useSetupWizardStore((s) => s.close);

  useEffect(() => {
    let live = true;
    setupPending()
      .then((pending) => live && setAuto(pending))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  if (!auto && !isOpen) return null;

  const finish = async () => {
    try {
      await getSettingsDeviceStore().setItem(SETUP_COMPLETED_KEY, "true");
    } catch {
      // The wizard then opens again next time; nothing else depends on the flag.
    }
    setAuto(false);
    close();
  };

  return (
    <Suspense fallback={null}>
      <SetupWizard onFinish={finish} onClose={auto ? undefined : close} />
    </Suspense>
  );
}
