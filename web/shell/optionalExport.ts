// A named export looked up among lazily globbed modules (`import.meta.glob`), for a piece built
// on another branch that may not be merged yet: null while no module exports it.
export type LazyModules = Record<string, () => Promise<Record<string, unknown>>>;

export async function optionalExport<T>(modules: LazyModules, name: string): Promise<T | null> {
  for (const load of Object.values(modules)) {
    const found = (await load())[name];
    if (found) return found as T;
  }
  return null;
}
