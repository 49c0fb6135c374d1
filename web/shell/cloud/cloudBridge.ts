import { invoke } from "../bridge";
import { pb } from "../pb";

/** What `get_cloud_config` answers; the key itself never leaves the host. */
export interface CloudConfig {
  base_url: string;
  enabled: boolean;
  has_key: boolean;
  connected: boolean;
  /** Seconds since 1970 of the last answered heartbeat; 0 or null: never. */
  last_heartbeat: number | null;
  last_error: string | null;
  restaurant_status: string | null;
  online_ordering_enabled: boolean;
  pending_orders: number;
  pending_reservations: number;
}

export interface CloudResponse<T = unknown> {
  status: number;
  body: T;
}

/** A request to the online-ordering service through the host; an HTTP error status is no failure. */
export function cloudRequest<T = unknown>(
  method: string,
  path: string,
  body?: unknown,
): Promise<CloudResponse<T>> {
  return invoke<CloudResponse<T>>("cloud_request", { method, path, body: body ?? null });
}

export function getCloudConfig(): Promise<CloudConfig> {
  return invoke<CloudConfig>("get_cloud_config");
}

export const CLOUD_LINK_GRANT_ROUTE = "/api/settings/cloud-link/grant";

/** An address as the host stores it: trimmed, without trailing slashes. */
export const storedCloudAddress = (url: string | null | undefined) =>
  (url ?? "").trim().replace(/\/+$/, "");

/**
 * Saves the link. A null or blank key keeps the one the host holds while the address stays; a
 * new address drops it unless it is typed again. Leaving a stored address first asks the data
 * server for the grant only a member with settings.manage gets, which the host then uses up:
 * without it the host refuses the change.
 */
export async function setCloudConfig(
  baseUrl: string,
  apiKey: string | null | undefined,
  enabled: boolean,
  storedBaseUrl = "",
) {
  const stored = storedCloudAddress(storedBaseUrl);
  if (stored !== "" && storedCloudAddress(baseUrl) !== stored)
    await pb.send(CLOUD_LINK_GRANT_ROUTE, { method: "POST", requestKey: null });
  return invoke<void>("set_cloud_config", { baseUrl, apiKey: apiKey ?? null, enabled });
}

/** False on a client terminal and whenever the host cannot say (a plain browser). */
export async function isServerTerminal(): Promise<boolean> {
  try {
    return (await invoke<unknown>("get_server_mode")) === true;
  } catch {
    return false;
  }
}
