import { DeliveryButtons } from "./DeliveryButtons";
import { HeldOrdersDialog } from "./HeldOrdersDialog";
import { KioskOrdersDialog } from "./KioskOrdersDialog";
import { installKioskScanListener } from "./kioskScanListener";
import { OnlineOrdersDialog } from "./OnlineOrdersDialog";
import type { TillSlots } from "./tillSlotTypes";

/** The panels the till screen is given; it draws a header button only for those present. */
export const tillSlots: TillSlots = {
  HeldOrdersDialog,
  DeliveryActions: DeliveryButtons,
  KioskOrdersDialog,
  OnlineOrdersDialog,
  installScanListener: installKioskScanListener,
};
