import { create } from "zustand";
import type { CloudConfig } from "./cloudBridge";

export interface CloudStatus {
  enabled: boolean;
  connected: boolean;
  /** Seconds since 1970 of the last answered heartbeat (0: never), for the answer's age. */
  lastHeartbeat: number;
  restaurantStatus: string;
  onlineOrderingEnabled: boolean;
  pendingReservations: number;
  lastError: string;
}

export interface CloudState extends CloudStatus {
  onlineOrdersModalOpen: boolean;
  configVersion: number;
  setStatus(partial: Partial<CloudStatus>): void;
  setOnlineOrdersModalOpen(open: boolean): void;
  bumpConfigVersion(): void;
}

export const useCloudStore = create<CloudState>()((set) => ({
  enabled: false,
  connected: false,
  lastHeartbeat: 0,
  restaurantStatus: "",
  onlineOrderingEnabled: false,
  pendingReservations: 0,
  lastError: "",
  onlineOrdersModalOpen: false,
  configVersion: 0,
  setStatus: (partial) => set(partial),
  setOnlineOrdersModalOpen: (open) => set({ onlineOrdersModalOpen: open }),
  bumpConfigVersion: () => set((s) => ({ configVersion: s.configVersion + 1 })),
}));

/** The status values the pages keep from the host's record. */
export function cloudStatusOf(config: CloudConfig): CloudStatus {
  return {
    enabled: Boolean(config.enabled && config.has_key),
    connected: Boolean(config.connected),
    lastHeartbeat: Number(config.last_heartbeat) || 0,
    restaurantStatus: config.restaurant_status ?? "",
    onlineOrderingEnabled: Boolean(config.online_ordering_enabled),
    pendingReservations: Number(config.pending_reservations) || 0,
    lastError: config.last_error ?? "",
  };
}
