// A data server for the settings' round of reads (the record, the catalogue, the printers and
// stations, the promotions) and a device store in memory, for the stores' tests.
import { installFakeFetch, listPage, type SentRequest } from "../../shell/access/testing/fakeFetch";
import { vi } from "vitest";
import { useToastStore } from "../../shell/providers/toast";
import type { DeviceStore } from "../../shell/sqlStorage";
import { KIOSK_KEYS_ROUTE } from "../settingsApi";
import { resetSettingsStore, setSettingsDeviceStore } from "../useSettingsStore";

export function memoryStore(initial: Record<string, unknown> = {}) {
  const items = new Map<string, unknown>(Object.entries(initial));
  const store: DeviceStore = {
    getItem: async <T>(key: string) =>
      items.has(key) ? (structuredClone(items.get(key)) as T) : null,
    setItem: async (key, value) => void items.set(key, structuredClone(value)),
    removeItem: async (key) => void items.delete(key),
  };
  return { store, items };
}

export const RECORD = { id: "settings1", collectionName: "settings", restaurantName: "Chez Nous" };

/** The server's answer to a settings write it refuses for want of a right, with its words per field. */
export function refusedForRight(data: Record<string, object> = {}) {
  return {
    status: 403,
    body: { status: 403, message: "You are not allowed to change these settings.", data },
  };
}

/** A data server holding one settings record and an empty catalogue. */
export function dataServer(record: Record<string, unknown> | null = RECORD) {
  const fetch = installFakeFetch();
  const lists: Record<string, unknown[]> = {
    settings: record ? [record] : [],
    categories: [],
    products: [],
    settings_printers: [],
    kitchen_stations: [],
    promotions: [],
    supplements: [],
  };
  let onUpdate = (req: SentRequest): { status: number; body?: unknown } => ({
    status: 200,
    body: { ...record, ...(req.body as object) },
  });
  const failing = new Set<string>();
  fetch.answerWith((req) => {
    if (failing.has(req.path)) return { status: 500, body: { message: "Something went wrong." } };
    if (req.path === "/api/catalogue/reorder") return { status: 200, body: { ok: true } };
    if (req.path === KIOSK_KEYS_ROUTE) return onUpdate(req);
    const m = req.path.match(/^\/api\/collections\/([^/]+)\/records(?:\/(.+))?$/);
    if (!m) return { status: 404, body: {} };
    if (req.method === "GET") return { status: 200, body: listPage(lists[m[1]] ?? []) };
    if (req.method === "PATCH" && m[1] === "settings") return onUpdate(req);
    const created = { id: "new" + fetch.sent.length, ...(req.body as object) };
    if (req.method === "POST") lists[m[1]]?.push(created);
    return { status: 200, body: created };
  });
  return {
    sent: fetch.sent,
    lists,
    updates: () => fetch.sent.filter((r) => r.method === "PATCH"),
    kioskWrites: () => fetch.sent.filter((r) => r.path === KIOSK_KEYS_ROUTE),
    onSettingsUpdate(fn: typeof onUpdate) {
      onUpdate = fn;
    },
    failPath(path: string) {
      failing.add(path);
    },
  };
}

/** Each test's start: the stores as at a fresh page load, on a device store in memory. */
export function freshSettings(): ReturnType<typeof memoryStore> {
  resetSettingsStore();
  const device = memoryStore();
  setSettingsDeviceStore(device.store);
  useToastStore.setState({ toasts: [] });
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  return device;
}
