// Every text lookup of the pages, read from their syntax trees: the key each one asks for and
// the English it gives beside it, with the file and line where it stands.
//
// The forms a lookup takes:
// - a call of `t` (or `ctx.t`, `p.t`; `translate(language, key, fallback)`) with a written key;
// - a call whose key is a template (`settings.${key}`) or a name (`t(look.key, look.label)`,
//   `t(...row)`), fed by the written words of the same module or of the modules next to it (that
//   it imports or that import it):
//   a word that makes a key through the template, with the written text after it (in the same
//   list or call) as its English;
// - a table: an object with `key` or a `…Key` member (`labelKey`, `textKey`) naming a key, its
//   English in the matching member (`label`, `text`, or `fallback`, `english`, `title`), the same
//   for an element's attributes, and a list `["ns.key", "English", …]`.
// A lookup none of whose keys this reading finds is reported as unread, for the test to name.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { parseSync } from "rolldown/utils";
import { readModuleGraph } from "./moduleGraph";

export interface TextSite {
  file: string;
  line: number;
  key: string;
  /** The English given beside the key, when it is written out. */
  fallback?: string;
  form: "call" | "template" | "table";
}

export interface UnreadLookup {
  file: string;
  line: number;
  /** The lookup's key as written, e.g. `tables.${status}`. */
  source: string;
}

type Node = { type: string; start: number; end: number; [member: string]: unknown };

const SKIPPED = /(^|\/)(node_modules|out|dist|tests|i18n|public)\//;
const isSource = (file: string) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file);

const isNode = (value: unknown): value is Node =>
  typeof value === "object" && value !== null && typeof (value as Node).type === "string";

function children(node: Node): Node[] {
  const out: Node[] = [];
  for (const [name, value] of Object.entries(node)) {
    if (name === "parent") continue;
    if (Array.isArray(value)) out.push(...value.filter(isNode));
    else if (isNode(value)) out.push(value);
  }
  return out;
}

function walk(node: Node, visit: (node: Node) => void) {
  visit(node);
  for (const child of children(node)) walk(child, visit);
}

const stringOf = (node: unknown): string | undefined => {
  if (!isNode(node)) return undefined;
  if (node.type === "Literal" && typeof node.value === "string") return node.value;
  if (node.type === "TemplateLiteral" && (node.expressions as Node[]).length === 0)
    return (node.quasis as { value: { cooked: string } }[])[0].value.cooked;
  if (node.type === "JSXExpressionContainer") return stringOf(node.expression);
  return undefined;
};

const nameOf = (node: unknown): string | undefined => {
  if (!isNode(node)) return undefined;
  if (node.type === "Identifier" || node.type === "JSXIdentifier") return node.name as string;
  if (node.type === "Literal" && typeof node.value === "string") return node.value;
  return undefined;
};

/** The lookup's key and English arguments, when `call` is a lookup. */
function lookupArguments(call: Node): Node[] | undefined {
  const callee = call.callee as Node;
  const args = call.arguments as Node[];
  if (callee.type === "Identifier" && callee.name === "t") return args;
  if (callee.type === "Identifier" && callee.name === "translate") return args.slice(1);
  if (callee.type === "MemberExpression" && nameOf(callee.property) === "t" && !callee.computed)
    return args;
  return undefined;
}

/** Where a text stands beside a key: `labelKey` → `label`; `key` → its text member. */
function englishMembers(keyMember: string): string[] {
  if (keyMember === "key" || keyMember === "textKey")
    return ["fallback", "text", "english", "label", "title"];
  return [keyMember.slice(0, -"Key".length)];
}

const isKeyMember = (name: string) => name === "key" || /^[a-z]\w*Key$/.test(name);

interface Word {
  text: string;
  /** The written text after it in the same list or call. */
  next?: string;
  line: number;
}

interface Pattern {
  /** The key's written parts around its one unknown; `[key]` for a key given by name. */
  parts: [string, string];
  line: number;
  source: string;
  english?: string;
  /** The English is given by name (`t(key, text)`). */
  englishNamed: boolean;
  /** The English as the same template with the same unknown (`${key}_desc` → …). */
  englishParts?: [string, string];
}

interface ModuleReading {
  sites: TextSite[];
  patterns: Pattern[];
  words: Word[];
}

function lineAt(text: string): (offset: number) => number {
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === "\n") starts.push(i + 1);
  return (offset) => {
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (starts[mid] <= offset) low = mid;
      else high = mid - 1;
    }
    return low + 1;
  };
}

function templateParts(node: Node): [string, string] | undefined {
  if (node.type !== "TemplateLiteral") return undefined;
  const quasis = node.quasis as { value: { cooked: string } }[];
  if (quasis.length !== 2) return undefined;
  return [quasis[0].value.cooked, quasis[1].value.cooked];
}

// A list of keys or codes alone (rights, field names, states) holds no English.
const written = (text: string | undefined): text is string =>
  text !== undefined && /[A-Z\s]/.test(text) && !/^[\w.-]+$/.test(text);

interface KeyTests {
  /** A key some dictionary holds. */
  held: (key: string) => boolean;
  /** A written word shaped as a key of a known namespace, held or not. */
  shaped: (key: string) => boolean;
}

// A key a table may give by name: one of a known namespace, held or not, or a held one of several
// words without a namespace.
const tableKey = (word: string, keys: KeyTests) =>
  word.includes(".") ? keys.shaped(word) : word.includes("_") && keys.held(word);

function readModule(file: string, text: string, keys: KeyTests): ModuleReading {
  const { program } = parseSync(file, text);
  const line = lineAt(text);
  const sites: TextSite[] = [];
  const patterns: Pattern[] = [];
  const words: Word[] = [];
  const source = (node: Node) => text.slice(node.start, node.end);

  const readList = (items: unknown[]) => {
    items.forEach((item, i) => {
      const word = stringOf(item);
      if (word === undefined || !isNode(item)) return;
      words.push({ text: word, next: stringOf(items[i + 1]), line: line(item.start) });
      const english = stringOf(items[i + 1]);
      if (word.includes(".") && keys.shaped(word) && written(english))
        sites.push({ file, line: line(item.start), key: word, fallback: english, form: "table" });
    });
  };

  const readMembers = (members: { name?: string; value: unknown; at: number }[]) => {
    const byName = new Map(members.filter((m) => m.name).map((m) => [m.name!, m.value]));
    for (const { value, at } of members) {
      const word = stringOf(value);
      if (word !== undefined) words.push({ text: word, line: line(at) });
    }
    for (const { name, value, at } of members) {
      const key = name && isKeyMember(name) ? stringOf(value) : undefined;
      if (key === undefined) continue;
      const english = englishMembers(name!)
        .map((member) => stringOf(byName.get(member)))
        .find((t) => t !== undefined);
      // A held key of several words without a namespace counts beside its `text` alone: a bare
      // word or id (`held_orders` beside its label) names a code as often as a text.
      const bare = key.includes("_") && keys.held(key) && stringOf(byName.get("text")) === english;
      if (!(key.includes(".") ? keys.shaped(key) : bare && written(english))) continue;
      sites.push({ file, line: line(at), key, fallback: english, form: "table" });
    }
  };

  walk(program as unknown as Node, (node) => {
    if (node.type === "ArrayExpression") readList(node.elements as unknown[]);
    if (node.type === "ObjectExpression")
      readMembers(
        (node.properties as Node[])
          .filter((p) => p.type === "Property")
          .map((p) => ({ name: nameOf(p.key), value: p.value, at: p.start })),
      );
    if (node.type === "JSXOpeningElement")
      readMembers(
        (node.attributes as Node[])
          .filter((a) => a.type === "JSXAttribute")
          .map((a) => ({ name: nameOf(a.name), value: a.value, at: a.start })),
      );
    if (node.type !== "CallExpression") return;
    const args = lookupArguments(node);
    if (!args) {
      readList(node.arguments as unknown[]);
      return;
    }
    const [keyArg, englishArg] = args;
    if (!keyArg) return;
    const key = stringOf(keyArg);
    const at = line(node.start);
    if (key !== undefined) {
      sites.push({ file, line: at, key, fallback: stringOf(englishArg), form: "call" });
      return;
    }
    const parts: [string, string] | undefined =
      keyArg.type === "TemplateLiteral" ? templateParts(keyArg) : ["", ""];
    if (!parts) {
      patterns.push({
        parts: ["\u0000", "\u0000"],
        line: at,
        source: source(keyArg),
        englishNamed: false,
      });
      return;
    }
    patterns.push({
      parts,
      line: at,
      source: source(keyArg),
      english: stringOf(englishArg),
      englishNamed: isNode(englishArg) && stringOf(englishArg) === undefined,
      englishParts: isNode(englishArg) ? templateParts(englishArg) : undefined,
    });
  });
  return { sites, patterns, words };
}

export interface TextLookups {
  sites: TextSite[];
  unread: UnreadLookup[];
}

/**
 * Every lookup under `root` (the pages' folder): a template's keys are the ones it makes, from
 * the written words around it, that some dictionary holds.
 */
export function readTextLookups(root: string, keys: KeyTests): TextLookups {
  const graph = readModuleGraph(root);
  const files = [...graph.keys()].filter((file) => isSource(file) && !SKIPPED.test(`/${file}`));
  const readings = new Map(
    files.map((file) => [file, readModule(file, readFileSync(join(root, file), "utf8"), keys)]),
  );
  const importers = new Map<string, string[]>();
  for (const [file, targets] of graph)
    for (const target of targets) importers.set(target, [...(importers.get(target) ?? []), file]);

  const sites: TextSite[] = [];
  const unread: UnreadLookup[] = [];
  for (const [file, reading] of readings) {
    sites.push(...reading.sites);
    const nearby = [file, ...(importers.get(file) ?? []), ...(graph.get(file) ?? [])].flatMap(
      (f) => readings.get(f)?.words ?? [],
    );
    for (const pattern of reading.patterns) {
      const [before, after] = pattern.parts;
      const named = before === "" && after === "";
      // A key given by name is read where the tables write it, held or not.
      const made = nearby
        .map((word) => ({ word, key: before + word.text + after }))
        .filter(({ key }) => (named ? tableKey(key, keys) : keys.held(key)));
      if (made.length === 0) {
        unread.push({ file, line: pattern.line, source: pattern.source });
        continue;
      }
      // A key given by name is one of the tables' keys, each read where it is written; the bare
      // ones of this module's lists beside their English are read here.
      if (named) {
        for (const word of reading.words)
          if (!word.text.includes(".") && word.text.includes("_") && keys.held(word.text))
            if (written(word.next) && pattern.englishNamed)
              sites.push({
                file,
                line: word.line,
                key: word.text,
                fallback: word.next,
                form: "table",
              });
        continue;
      }
      const seen = new Set<string>();
      for (const { word, key } of made) {
        // A written word's next text is its English only where the word ends the key.
        const english = pattern.englishParts
          ? pattern.englishParts[0] + word.text + pattern.englishParts[1]
          : (pattern.english ?? (after === "" && written(word.next) ? word.next : undefined));
        const id = `${key}\u0000${english}`;
        if (seen.has(id)) continue;
        seen.add(id);
        sites.push({ file, line: pattern.line, key, fallback: english, form: "template" });
      }
    }
  }
  return { sites, unread };
}
