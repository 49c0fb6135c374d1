// A scanner reading a kiosk ticket types "KIOSK:" and the kiosk order's id within a few
// milliseconds a key, then Enter; a person typing is slower and is left alone.
import { parseKioskApprovalRef } from "../../kiosk/approvalRef";
import { toastError } from "../../shell/providers/toast";
import { getTranslator, useLanguageStore } from "../../i18n/translation";
import { usePosStore } from "../state/usePosStore";

export const SCAN_KEY_GAP_MS = 100;
const PREFIX = "KIOSK:";

const findKioskOrder = (ref: string) =>
  usePosStore.getState().kioskOrders.find((o) => o.id === ref || o.kioskOrderNumber === ref);

// The till hears of new kiosk orders live; one made before it opened is fetched on a miss.
async function openScanned(ref: string, openKioskOrder: (id: string) => void): Promise<void> {
  let order = findKioskOrder(ref);
  if (!order) {
    await usePosStore.getState().syncKioskOrders();
    order = findKioskOrder(ref);
  }
  if (order) openKioskOrder(order.id);
  else {
    const t = getTranslator(useLanguageStore.getState().language);
    toastError(t("kiosk_order_not_found", "Kiosk order not found"), ref);
  }
}

export function installKioskScanListener(
  openKioskOrder: (kioskOrderId: string) => void,
): () => void {
  let buffer = "";
  let last = -Infinity;
  // Capture phase: once a reference is being read, its keys must not reach the till's
  // shortcuts (an id holding a shortcut letter opened a screen mid-scan).
  const onKey = (event: KeyboardEvent) => {
    // When the key was pressed, not when it is heard: keys that arrive while the till is busy
    // drawing are heard in one burst, and their gaps are still the scanner's or the person's.
    const at = event.timeStamp;
    if (at - last > SCAN_KEY_GAP_MS) buffer = "";
    last = at;
    const scanning = buffer.trimStart().slice(0, PREFIX.length).toUpperCase() === PREFIX;
    if (event.key === "Enter") {
      const ref = parseKioskApprovalRef(buffer);
      buffer = "";
      if (!ref) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      void openScanned(ref, openKioskOrder);
      return;
    }
    if (event.key.length !== 1) return;
    buffer += event.key;
    if (scanning) event.stopImmediatePropagation();
  };
  window.addEventListener("keydown", onKey, true);
  return () => window.removeEventListener("keydown", onKey, true);
}
