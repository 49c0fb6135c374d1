import { invoke } from "../bridge";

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

/** A null or blank key keeps the one the host holds. */
export function setCloudConfig(
  baseUrl: string,
  apiKey: string | null | undefined,
  enabled: boolean,
) {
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
