import type { RecordModel } from "pocketbase";
import { pb } from "../shell/pb";
import { safeUnsubscribe } from "../shell/sync/safeUnsubscribe";

export const NO_SETTINGS_RECORD =
  "No settings record found in the database. Has the migration run?";
export const NO_SETTINGS_RECORD_TO_UPDATE = "No settings record found to update.";

export type SettingsRecord = RecordModel & Record<string, unknown>;
export type SettingsFields = Record<string, unknown>;

/**
 * A save the data server took only in part: it refused `droppedFields` as unknown (an older
 * schema) and stored the rest. Raised so that no caller reports the save as a success.
 */
export class SettingsNotSavedError extends Error {
  constructor(
    readonly droppedFields: string[],
    readonly record: SettingsRecord | null,
  ) {
    super(`These settings were not saved: ${droppedFields.join(", ")}.`);
    this.name = "SettingsNotSavedError";
  }
}

function isFileLike(value: unknown): boolean {
  return typeof Blob !== "undefined" && value instanceof Blob;
}

/** JSON unless a value is a file; then one form part per non-null field, objects as JSON text. */
export function encodeSettingsFields(fields: SettingsFields): SettingsFields | FormData {
  if (!Object.values(fields).some(isFileLike)) return fields;
  const form = new FormData();
  for (const [key, value] of Object.entries(fields)) {
    if (value === null || value === undefined) continue;
    if (isFileLike(value)) form.append(key, value as Blob);
    else if (typeof value === "object") form.append(key, JSON.stringify(value));
    else form.append(key, String(value));
  }
  return form;
}

function statusOf(error: unknown): number {
  const status = (error as { status?: unknown })?.status;
  return typeof status === "number" ? status : 0;
}

function fieldErrorsOf(error: unknown): Record<string, { code?: unknown; message?: unknown }> {
  const data = (error as { response?: { data?: unknown } })?.response?.data;
  return data && typeof data === "object" ? (data as Record<string, { code?: unknown }>) : {};
}

/** The fields of `fields` that the data server named as unknown in its 400 answer. */
export function unknownFieldsNamed(error: unknown, fields: SettingsFields): string[] {
  if (statusOf(error) !== 400) return [];
  const named = fieldErrorsOf(error);
  return Object.keys(fields).filter((key) => named[key]?.code === "validation_unknown_field");
}

export const KIOSK_KEYS_ROUTE = "/api/settings/kiosk-keys";

async function firstRecord(): Promise<SettingsRecord | null> {
  const records = await pb.collection("settings").getFullList<SettingsRecord>({ requestKey: null });
  return records[0] ?? null;
}

async function send(id: string, fields: SettingsFields): Promise<SettingsRecord> {
  return pb
    .collection("settings")
    .update<SettingsRecord>(id, encodeSettingsFields(fields), { requestKey: null });
}

export const settingsApi = {
  async get(): Promise<SettingsRecord> {
    const record = await firstRecord();
    if (!record) throw new Error(NO_SETTINGS_RECORD);
    return record;
  },

  /**
   * Merges `keys` into the kiosk configuration inside one server transaction: another
   * terminal's keys saved at the same moment stay. A key set to undefined goes as null, which
   * takes it out of the stored configuration.
   */
  async mergeKioskKeys(keys: Record<string, unknown>): Promise<SettingsRecord> {
    const sent = Object.fromEntries(
      Object.entries(keys).map(([key, value]) => [key, value === undefined ? null : value]),
    );
    return pb.send<SettingsRecord>(KIOSK_KEYS_ROUTE, {
      method: "POST",
      body: { keys: sent },
      requestKey: null,
    });
  },

  /**
   * Writes a partial record. When the data server refuses some fields as unknown, the others are
   * written once more on their own and the call fails with SettingsNotSavedError naming the
   * refused ones.
   */
  async update(fields: SettingsFields): Promise<SettingsRecord> {
    const record = await firstRecord();
    if (!record) throw new Error(NO_SETTINGS_RECORD_TO_UPDATE);
    try {
      return await send(record.id, fields);
    } catch (first) {
      const dropped = unknownFieldsNamed(first, fields);
      if (dropped.length > 0) {
        const rest = { ...fields };
        for (const key of dropped) delete rest[key];
        if (Object.keys(rest).length === 0) throw new SettingsNotSavedError(dropped, null);
        let saved: SettingsRecord;
        try {
          saved = await send(record.id, rest);
        } catch (retry) {
          console.error("[SettingsAPI] Fallback also failed:", retry);
          logUpdateFailure(record.id, fields, first);
          throw first;
        }
        throw new SettingsNotSavedError(dropped, saved);
      }
      logUpdateFailure(record.id, fields, first);
      throw first;
    }
  },

  /** Hears every change of the settings record, made on any terminal. */
  async subscribe(callback: (record: SettingsRecord) => void): Promise<() => void> {
    const stop = await pb.collection("settings").subscribe<SettingsRecord>("*", (e) => {
      if (e.action !== "delete") callback(e.record);
    });
    return safeUnsubscribe(stop);
  },

  getLogoUrl(record: Record<string, unknown> | null | undefined): string {
    const logo = record?.restaurantLogoUrl;
    if (typeof logo !== "string" || logo === "") return "";
    if (logo.startsWith("http")) return logo;
    return `${pb.baseURL}/api/files/settings/${String(record?.id ?? "")}/${logo}`;
  },
};

function logUpdateFailure(id: string, fields: SettingsFields, error: unknown): void {
  const body = (error as { response?: unknown })?.response;
  console.error(
    "[SettingsAPI] Update failed:",
    id,
    fields,
    body && typeof body === "object" ? JSON.stringify(body, null, 2) : body,
    (error as { message?: unknown })?.message,
  );
}
