import { DeliveryButtons } from "../delivery/DeliveryButtons";
import { HeldOrdersDialog } from "../held/HeldOrdersDialog";
import { KioskOrdersDialog } from "../panels/KioskOrdersDialog";
import { installKioskScanListener } from "../panels/kioskScanListener";
import { OnlineOrdersDialog } from "../panels/OnlineOrdersDialog";
import type { TillSlots } from "../core/tillSlotTypes";

/** The panels the till screen is given; it draws a header button only for those present. */
export const tillSlots: TillSlots = {
  HeldOrdersDialog,
  DeliveryActions: DeliveryButtons,
  KioskOrdersDialog,
  OnlineOrdersDialog,
  installScanListener: installKioskScanListener,
};
