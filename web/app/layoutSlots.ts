import type { ComponentType, ReactNode } from "react";
import { AutoBackupNotifier } from "../backup/AutoBackupNotifier";
import { ReviewBanner } from "../backup/ReviewBanner";
import { UpdateOverlay } from "../backup/UpdateOverlay";
import { RoutedAppHeader } from "./header/headerRoutes";
import { MoreMenuModal } from "./header/MoreMenuModal";
import { useModalStore } from "../shell/header/useModalStore";

/**
 * The root layout's places for components built in other areas. An empty slot renders nothing
 * (the update overlay's slot renders its children unwrapped).
 */
export interface LayoutSlots {
  /** Around everything below the fonts (web/backup/UpdateOverlay.tsx). */
  UpdateOverlay?: ComponentType<{ children: ReactNode }>;
  /** Beside the sync, outside the session guard (web/backup/AutoBackupNotifier.tsx). */
  AutoBackupNotifier?: ComponentType;
  /** Beside the sync, outside the session guard (web/backup/ReviewBanner.tsx). */
  ReviewBanner?: ComponentType;
  /** Inside the session guard, above the page (web/app/header/AppHeader). */
  AppHeader?: ComponentType;
  /** Inside the session guard, below the page (web/shell/header/BottomNav). */
  BottomNav?: ComponentType;
  /**
   * Inside the session guard, on every screen (web/app/header/MoreMenuModal): the bar, the
   * dashboard and the r shortcut open it, and the till and other screens have no bar.
   */
  MoreMenu?: ComponentType;
  /** The More menu's opener (`openMoreModal` of the header's modal store), for the r shortcut. */
  openMoreMenu?: () => void;
}

// The bottom navigation is drawn by the screens that show it, so its slot stays empty.
export const layoutSlots: LayoutSlots = {
  UpdateOverlay,
  AutoBackupNotifier,
  ReviewBanner,
  AppHeader: RoutedAppHeader,
  MoreMenu: MoreMenuModal,
  openMoreMenu: () => useModalStore.getState().openMoreModal(),
};
