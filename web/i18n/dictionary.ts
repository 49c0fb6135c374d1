/** One namespace's texts by name; names may contain further points. */
export type NamespaceTexts = Readonly<Record<string, string>>;
/** A dictionary module as written: namespace → name → text; the namespace "" holds bare keys. */
export type Namespaces = Readonly<Record<string, NamespaceTexts>>;
/** A built dictionary: "namespace.name" → text. */
export type Dictionary = Readonly<Record<string, string>>;

export function flatten(modules: readonly Namespaces[]): Record<string, string> {
  const out: Record<string, string> = {};
  for (const module of modules) {
    for (const [namespace, texts] of Object.entries(module)) {
      for (const [name, text] of Object.entries(texts))
        out[namespace ? `${namespace}.${name}` : name] = text;
    }
  }
  return out;
}
