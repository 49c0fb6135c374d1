import type { EventHandler, HostBridge } from "../../shell/bridge";
import { installFakeHost, type CommandHandler } from "../../shell/testing/fakeHost";

/**
 * The fake host with working events: pages' listeners are kept, and `emit` (also usable from a
 * command handler, to fake what the host sends while a command runs) delivers to them. A
 * handler that throws or rejects makes the call reject with that value, as the host does.
 */
export function installEventHost(handlers: Record<string, CommandHandler> = {}) {
  const host = installFakeHost(handlers);
  const listeners = new Map<string, Set<EventHandler<unknown>>>();
  let nextId = 1;
  const bridge = (globalThis as unknown as { window: { __QUENZO__: HostBridge } }).window
    .__QUENZO__;
  const overrides = new Map<string, CommandHandler>();
  const invoke = bridge.invoke;
  bridge.invoke = async (command, args = {}) => {
    const handler = overrides.get(command);
    if (!handler) return invoke(command, args);
    host.calls.push({ command, args });
    return handler(args);
  };
  bridge.listen = async (event, handler) => {
    const set = listeners.get(event) ?? new Set();
    set.add(handler);
    listeners.set(event, set);
    return async () => {
      set.delete(handler);
    };
  };
  return {
    ...host,
    emit(event: string, payload: unknown) {
      for (const handler of [...(listeners.get(event) ?? [])])
        handler({ event, id: nextId++, payload });
    },
    listening: (event: string) => listeners.get(event)?.size ?? 0,
    /** Replaces one command's handler; it may answer a promise the test settles later. */
    answer(command: string, handler: CommandHandler) {
      overrides.set(command, handler);
    },
  };
}
