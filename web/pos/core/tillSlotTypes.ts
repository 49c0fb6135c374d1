// The places the till keeps for panels built in other areas; the panels take these props and
// the screen is handed the panels, so neither imports the other back.
import type { ComponentType } from "react";

/** A dialog the till opens and closes; it reads and writes the stores itself. */
export interface TillDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

/** The kiosk panel can be opened on one order, as a scanned kiosk ticket asks. */
export interface KioskOrdersDialogProps extends TillDialogProps {
  focusOrderId?: string | null;
}

/**
 * The till's places for the panels built in other areas. `PosPage` draws a header button only
 * when its dialog is present, and installs the scan listener for its lifetime.
 */
export interface TillSlots {
  /** Opened by the clock button of the cart header. */
  HeldOrdersDialog?: ComponentType<TillDialogProps>;
  /** Opened by the phone button of the cart header, or by a scanned kiosk reference. */
  KioskOrdersDialog?: ComponentType<KioskOrdersDialogProps>;
  /** Opened by the globe button while the cloud link is on; its open flag is `useCloudStore`'s. */
  OnlineOrdersDialog?: ComponentType<TillDialogProps>;
  /** Drawn in place of the pay buttons for a delivery order; mounts its own dialogs. */
  DeliveryActions?: ComponentType;
  /**
   * Listens for a scanned kiosk ticket and calls `openKioskOrder` with the kiosk order's id;
   * answers the function that removes the listener.
   */
  installScanListener?: (openKioskOrder: (kioskOrderId: string) => void) => () => void;
}
