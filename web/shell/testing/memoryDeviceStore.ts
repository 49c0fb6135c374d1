import type { DeviceStore } from "../sqlStorage";

/** The device's own key/value table, as it outlives a reload: rows kept as the host keeps them. */
export function memoryDeviceStore(): DeviceStore & { rows: Map<string, string> } {
  const rows = new Map<string, string>();
  return {
    rows,
    getItem: async <T>(key: string) => {
      const text = rows.get(key);
      return text === undefined ? null : (JSON.parse(text) as T);
    },
    setItem: async (key, value) => void rows.set(key, JSON.stringify(value)),
    removeItem: async (key) => void rows.delete(key),
  };
}
