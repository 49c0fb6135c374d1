/**
 * Page storage as the web view has it, kept in memory. A test installs it before its imports
 * (the stores persist to it as they load) and reads back what they wrote:
 *
 *   const storage = await vi.hoisted(async () =>
 *     (await import("../../shell/testing/pageStorage")).installPageStorage(),
 *   );
 */
export function installPageStorage(): Map<string, string> {
  const items = new Map<string, string>();
  globalThis.localStorage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, String(value)),
    removeItem: (key: string) => void items.delete(key),
  } as Storage;
  return items;
}
