import type { HostBridge, InvokeArgs } from "../bridge";

export type HostCall = { command: string; args: InvokeArgs };
export type CommandHandler = (args: InvokeArgs) => unknown;

/**
 * A stand-in for the desktop host's bridge object: records every call and answers from the
 * handlers given (a handler that throws makes the call reject with the thrown text). The SQL
 * plug-in is served by a small in-memory `local_settings` table.
 */
export function installFakeHost(handlers: Record<string, CommandHandler> = {}) {
  const calls: HostCall[] = [];
  const table = new Map<string, string>();
  const sqlHandlers: Record<string, CommandHandler> = {
    "plugin:sql|load": ({ db }) => db,
    "plugin:sql|execute": ({ query, values }) => {
      const [key, value] = values as string[];
      if (/^\s*INSERT OR REPLACE/.test(String(query))) table.set(key, value);
      else if (/^\s*DELETE/.test(String(query))) table.delete(key);
      return { rowsAffected: 1, lastInsertId: 0 };
    },
    "plugin:sql|select": ({ values }) => {
      const [key] = values as string[];
      return table.has(key) ? [{ value: table.get(key) }] : [];
    },
  };
  const all = { ...sqlHandlers, ...handlers };
  const bridge: HostBridge = {
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      const handler = all[command];
      if (!handler) throw `unknown command ${command}`;
      try {
        return await handler(args);
      } catch (error) {
        throw error instanceof Error ? error.message : error;
      }
    },
    listen: async () => async () => {},
    unlisten: async () => {},
  };
  const target = globalThis as unknown as { window?: Record<string, unknown> };
  const hadWindow = target.window !== undefined;
  if (!hadWindow) target.window = {};
  target.window!.__QUENZO__ = bridge;
  return {
    calls,
    table,
    commands: () => calls.map((c) => c.command),
    uninstall: () => {
      delete target.window!.__QUENZO__;
      if (!hadWindow) delete target.window;
    },
  };
}
