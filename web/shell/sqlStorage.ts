import { invoke, isDesktopHost, sql } from "./bridge";

export const FALLBACK_SETTINGS_DB_URL = "sqlite:quenzo_settings.db";

const CREATE_TABLE = `
  CREATE TABLE IF NOT EXISTS local_settings (
    key TEXT PRIMARY KEY,
    value TEXT
  )
`;

/** The device-local key/value store; the host clears page storage at every start, this survives. */
export interface DeviceStore {
  getItem<T = unknown>(key: string): Promise<T | null>;
  setItem(key: string, value: unknown): Promise<void>;
  removeItem(key: string): Promise<void>;
}

async function settingsDbUrl(inHost: boolean): Promise<string> {
  if (!inHost) return FALLBACK_SETTINGS_DB_URL;
  try {
    const url = await invoke<unknown>("get_settings_db_url");
    return typeof url === "string" && url.startsWith("sqlite:") ? url : FALLBACK_SETTINGS_DB_URL;
  } catch {
    return FALLBACK_SETTINGS_DB_URL;
  }
}

export function createSqlStorage(inHost: boolean = isDesktopHost): DeviceStore {
  // In a plain browser the store can never open; its failures are expected there, not errors.
  const report = inHost ? console.error : console.warn;
  let db: string | null = null;
  let opening: Promise<string> | null = null;

  // Concurrent first calls share one load and one CREATE TABLE.
  function open(): Promise<string> {
    if (db !== null) return Promise.resolve(db);
    if (opening) return opening;
    opening = (async () => {
      const handle = await sql.load(await settingsDbUrl(inHost));
      await sql.execute(handle, CREATE_TABLE);
      db = handle;
      return handle;
    })();
    opening.catch(() => {}).finally(() => (opening = null));
    return opening;
  }

  return {
    async getItem<T>(key: string): Promise<T | null> {
      try {
        const rows = await sql.select<{ value: string | null }>(
          await open(),
          "SELECT value FROM local_settings WHERE key = $1",
          [key],
        );
        if (rows.length === 0) return null;
        return JSON.parse(rows[0].value as string) as T;
      } catch (error) {
        report(`Error getting item ${key} from SQL`, error);
        return null;
      }
    },
    async setItem(key: string, value: unknown): Promise<void> {
      try {
        await sql.execute(
          await open(),
          "INSERT OR REPLACE INTO local_settings (key, value) VALUES ($1, $2)",
          [key, JSON.stringify(value)],
        );
      } catch (error) {
        report(`Error setting item ${key} in SQL`, error);
      }
    },
    async removeItem(key: string): Promise<void> {
      try {
        await sql.execute(await open(), "DELETE FROM local_settings WHERE key = $1", [key]);
      } catch (error) {
        report(`Error removing item ${key} from SQL`, error);
      }
    },
  };
}

export const sqlStorageService: DeviceStore = createSqlStorage();
