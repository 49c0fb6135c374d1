// The pages' only way to the desktop host: commands by name, plug-in commands
// ("plugin:{plugin}|{command}") and the host's events. Outside the host (a plain browser, page
// tests) isDesktopHost is false and every call rejects, so pages take their browser fallbacks.

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: HostEvent<T>) => void;
export type UnlistenFn = () => Promise<void>;
export type InvokeArgs = Record<string, unknown>;

// What the host injects into every document of the application, before any page script runs.
export interface HostBridge {
  invoke(command: string, args?: InvokeArgs): Promise<unknown>;
  listen(event: string, handler: EventHandler<unknown>): Promise<UnlistenFn>;
  unlisten(event: string, id: number): Promise<void>;
}

declare global {
  interface Window {
    __QUENZO__?: HostBridge;
  }
}

function hostBridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__QUENZO__;
}

export const isDesktopHost: boolean = hostBridge() !== undefined;

export function notInHostMessage(command: string): string {
  return `${command} is only available in the Quenzo desktop application`;
}

// Resolves with the command's JSON answer; rejects with the host's text (a plain string, not an
// Error), for instance "Command plugin:sql|close not allowed by ACL".
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(notInHostMessage(command));
  return bridge.invoke(command, args) as Promise<T>;
}

export function pluginCommand(plugin: string, command: string): string {
  return `plugin:${plugin}|${command}`;
}

export function invokePlugin<T = unknown>(
  plugin: string,
  command: string,
  args: InvokeArgs = {},
): Promise<T> {
  return invoke<T>(pluginCommand(plugin, command), args);
}

export function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(notInHostMessage(pluginCommand("event", "listen")));
  return bridge.listen(event, handler as EventHandler<unknown>);
}

export function unlisten(event: string, id: number): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(notInHostMessage(pluginCommand("event", "unlisten")));
  return bridge.unlisten(event, id);
}

// Sends an event through the host to every listening page, this one included.
export function emit(event: string, payload?: unknown): Promise<void> {
  return invokePlugin<void>("event", "emit", { event, payload: payload ?? null });
}

// The plug-in families the host implements, with the argument shapes it takes.

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export type SqlValue = string | number | boolean | null;

// The device-local settings database only; `db` is "sqlite:" + path, as get_settings_db_url
// answers, or "sqlite:quenzo_settings.db". Values bind to $1, $2, ...
export const sql = {
  load: (db: string) => invokePlugin<string>("sql", "load", { db }),
  execute: (db: string, query: string, values: SqlValue[] = []) =>
    invokePlugin<ExecuteResult>("sql", "execute", { db, query, values }),
  select: <Row = Record<string, SqlValue>>(db: string, query: string, values: SqlValue[] = []) =>
    invokePlugin<Row[]>("sql", "select", { db, query, values }),
};

export type BaseDirectory = "Temp" | "Download" | "Home" | "AppData" | "AppLocalData" | "AppLog";

// Writes go only directly into the temporary or Downloads folder; a relative path is taken
// inside baseDir (writeTextFile: Downloads unless told otherwise).
export const fs = {
  writeFile: (path: string, data: Uint8Array, baseDir?: "Temp" | "Download") =>
    invokePlugin<void>("fs", "write_file", { path, data: Array.from(data), baseDir }),
  writeTextFile: (path: string, contents: string, baseDir?: "Temp" | "Download") =>
    invokePlugin<void>("fs", "write_text_file", { path, contents, baseDir }),
};

export const path = {
  resolveDirectory: (directory: BaseDirectory, inner?: string) =>
    invokePlugin<string>("path", "resolve_directory", { directory, path: inner }),
  join: (...paths: string[]) => invokePlugin<string>("path", "join", { paths }),
  resolve: (...paths: string[]) => invokePlugin<string>("path", "resolve", { paths }),
  normalize: (p: string) => invokePlugin<string>("path", "normalize", { path: p }),
  dirname: (p: string) => invokePlugin<string>("path", "dirname", { path: p }),
  basename: (p: string, ext?: string) => invokePlugin<string>("path", "basename", { path: p, ext }),
  extname: (p: string) => invokePlugin<string>("path", "extname", { path: p }),
  isAbsolute: (p: string) => invokePlugin<boolean>("path", "is_absolute", { path: p }),
};

export const app = {
  getName: () => invokePlugin<string>("app", "name"),
  getVersion: () => invokePlugin<string>("app", "version"),
  getIdentifier: () => invokePlugin<string>("app", "identifier"),
};

// Only https:, tel: and mailto: links; anything else is refused by the host.
export const openLink = (url: string) => invokePlugin<void>("shell", "open", { path: url });

// Starts Quenzo anew (after a restore, a review or an update); the data server is stopped first.
export const relaunch = () => invokePlugin<void>("process", "restart");
