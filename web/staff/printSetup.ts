import { resolveReceiptEscposTarget, type EscposSettings } from "../printing/escposTransport";
import { currentPrintUserName } from "../printing/printUser";
import { machineLabel } from "../shell/clientId";
import { usePosStore } from "../pos/state/usePosStore";
import type { Translate } from "../i18n/translation";
import { useSettingsStore } from "../settings/useSettingsStore";
import { notify } from "./notify";
import type { RecoveryPrintDeps, RecoveryPrintSetup } from "./recoveryPrint";

/** The receipt printer and restaurant name as the device settings hold them right now. */
export function currentPrintSetup(): RecoveryPrintSetup {
  const settings = useSettingsStore.getState();
  return {
    target: resolveReceiptEscposTarget(settings as unknown as EscposSettings),
    restaurantName: settings.restaurantInfo?.name ?? "",
    sendSettings: {
      escposTimeoutMs: settings.escposTimeoutMs,
      escposRetries: settings.escposRetries,
    },
  };
}

export function currentPrintDeps(t: Translate): RecoveryPrintDeps {
  return {
    t,
    notify,
    operatorName: currentPrintUserName(),
    // The till store keeps this run's identity across page reloads; the ticket names the same.
    machine: machineLabel(usePosStore.getState().clientId),
  };
}
