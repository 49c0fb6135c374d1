// The pages' import graph and the circles in it.
//
// Every static import and re-export is an edge, `import type` included: a type that two
// modules take from each other still ties them into one unit a reader must take in whole, and
// keeps a store leaning on a screen. `import()` is left out of the circles: a route loaded on
// demand is the way the app room reaches its pages without the pages loading it. The floors count
// it all the same (`{ onDemand: true }`): a module loaded later is still a module leaned on. The
// parser is the one Vite
// builds the pages with (the installed `typescript` is the native compiler, whose parser API is
// not stable yet).
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { parseSync } from "rolldown/utils";

export type ModuleGraph = Map<string, string[]>;

/** Whether `import("./x")` with a literal specifier counts as an edge too. */
export interface ImportOptions {
  onDemand?: boolean;
}

const sourceFile = /\.(ts|tsx)$/;
const skippedFolders = new Set(["node_modules", "out", "dist"]);
const extensions = ["", ".ts", ".tsx", ".d.ts", "/index.ts", "/index.tsx"];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return skippedFolders.has(name) ? [] : sourceFiles(path);
    return sourceFile.test(name) ? [path] : [];
  });
}

const literal = /^(["'`])([^"'`$]*)\1$/;

/** The specifiers a file imports or re-exports from (and loads on demand, when asked). */
export function importedSpecifiers(
  fileName: string,
  text: string,
  { onDemand = false }: ImportOptions = {},
): string[] {
  const { module } = parseSync(fileName, text);
  const imported = new Set<string>();
  for (const item of module.staticImports) imported.add(item.moduleRequest.value);
  for (const item of module.staticExports)
    for (const entry of item.entries)
      if (entry.moduleRequest) imported.add(entry.moduleRequest.value);
  if (onDemand)
    for (const item of module.dynamicImports) {
      // A computed specifier names no one module; only a plain string is an edge.
      const request = text.slice(item.moduleRequest.start, item.moduleRequest.end).trim();
      const specifier = literal.exec(request)?.[2];
      if (specifier) imported.add(specifier);
    }
  return [...imported];
}

function resolveRelative(from: string, specifier: string): string | undefined {
  if (!specifier.startsWith(".")) return undefined;
  const base = join(dirname(from), specifier);
  for (const extension of extensions) {
    const candidate = base + extension;
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return undefined;
}

/** Every source file under `root` mapped to the source files it imports (paths relative to `root`). */
export function readModuleGraph(root: string, options: ImportOptions = {}): ModuleGraph {
  const graph: ModuleGraph = new Map();
  for (const file of sourceFiles(root)) {
    const targets = importedSpecifiers(file, readFileSync(file, "utf8"), options)
      .map((specifier) => resolveRelative(file, specifier))
      .filter((target): target is string => target !== undefined && sourceFile.test(target));
    graph.set(
      relative(root, file),
      targets.map((target) => relative(root, target)),
    );
  }
  return graph;
}

/** Each group of modules that reach one another through imports (Tarjan's components), sorted. */
export function importCircles(graph: ModuleGraph): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];

  const visit = (node: string) => {
    index.set(node, index.size);
    low.set(node, index.get(node)!);
    stack.push(node);
    onStack.add(node);
    for (const target of graph.get(node) ?? []) {
      if (!index.has(target)) {
        visit(target);
        low.set(node, Math.min(low.get(node)!, low.get(target)!));
      } else if (onStack.has(target)) {
        low.set(node, Math.min(low.get(node)!, index.get(target)!));
      }
    }
    if (low.get(node) !== index.get(node)) return;
    const members: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      members.push(member);
    } while (member !== node);
    const importsItself = (graph.get(node) ?? []).includes(node);
    if (members.length > 1 || importsItself) circles.push(members.sort());
  };

  for (const node of graph.keys()) if (!index.has(node)) visit(node);
  return circles.sort((a, b) => a[0].localeCompare(b[0]));
}
