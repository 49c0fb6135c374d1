import { describe, expect, it } from "vitest";
import { fileURLToPath } from "node:url";
import { dirname } from "node:path";
import {
  importCircles,
  importedSpecifiers,
  readModuleGraph,
  type ModuleGraph,
} from "./moduleGraph";

const webRoot = dirname(dirname(fileURLToPath(import.meta.url)));

describe("import circles", () => {
  it("counts static imports and re-exports, types included, but not imports on demand", () => {
    const text = [
      'import type { A } from "./typeOnly";',
      'import { type B } from "./typeNames";',
      'import { type C, d } from "./mixed";',
      'import "./sideEffect";',
      'export type { E } from "./typeReExport";',
      'export * from "./reExport";',
      'const later = () => import("./lazy");',
    ].join("\n");
    expect(importedSpecifiers("file.ts", text).sort()).toEqual([
      "./mixed",
      "./reExport",
      "./sideEffect",
      "./typeNames",
      "./typeOnly",
      "./typeReExport",
    ]);
  });

  it("finds a circle, a self-import and nothing in a chain", () => {
    const graph: ModuleGraph = new Map([
      ["store.ts", ["sync.ts"]],
      ["sync.ts", ["tables.ts"]],
      ["tables.ts", ["store.ts", "money.ts"]],
      ["money.ts", []],
      ["self.ts", ["self.ts"]],
      ["screen.tsx", ["store.ts", "money.ts"]],
    ]);
    expect(importCircles(graph)).toEqual([["self.ts"], ["store.ts", "sync.ts", "tables.ts"]]);
  });

  it("none in the pages, and no store imports a component", () => {
    const graph = readModuleGraph(webRoot);
    expect(graph.get("main.tsx")?.length ?? 0).toBeGreaterThan(0);
    expect(importCircles(graph)).toEqual([]);
    const storesOnComponents = [...graph]
      .filter(([file]) => /(^|\/)use\w*Store\.ts$/.test(file))
      .flatMap(([file, targets]) =>
        targets.filter((t) => t.endsWith(".tsx")).map((t) => `${file} -> ${t}`),
      );
    expect(graph.has("pos/state/usePosStore.ts")).toBe(true);
    expect(storesOnComponents).toEqual([]);
  }, 60_000);
});
