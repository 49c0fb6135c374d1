import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";
import { floorOffences, readFloorMap, type FloorMap } from "./floors";
import { importedSpecifiers, readModuleGraph, type ModuleGraph } from "./moduleGraph";

const webRoot = dirname(dirname(fileURLToPath(import.meta.url)));

describe("the floors of the pages", () => {
  it("counts an import on demand with a plain specifier when asked, and no computed one", () => {
    const text = [
      'import { a } from "./static";',
      'const page = () => import("./page");',
      "const tab = (name: string) => import(`./tabs/${name}`);",
      "const quoted = () => import('./quoted');",
    ].join("\n");
    expect(importedSpecifiers("file.ts", text)).toEqual(["./static"]);
    expect(importedSpecifiers("file.ts", text, { onDemand: true }).sort()).toEqual([
      "./page",
      "./quoted",
      "./static",
    ]);
  });

  it("reads the floors, the allowed sideways imports and the known breaks from the guide", () => {
    const guide = [
      "## The floors of the pages",
      "### Floors",
      "| Floor | Folders |",
      "| --- | --- |",
      "| app | `main.tsx`, `app/` |",
      "| pages | `orders/`, `kds/` |",
      "| outside | `tests/` |",
      "### Sideways",
      "| From | To | Why |",
      "| --- | --- | --- |",
      "| `orders/` | `kds/` | the desk shows the kitchen's cards |",
      "### Known breaks",
      "| From | To | Why |",
      "| --- | --- | --- |",
      "| `kds/` | `orders/`, `app/` | being split |",
      "## Next",
      "### Floors",
      "| Floor | Folders |",
      "| --- | --- |",
      "| elsewhere | `x/` |",
    ].join("\n");
    expect(readFloorMap(guide)).toEqual({
      floors: [
        { name: "app", rooms: ["main.tsx", "app"] },
        { name: "pages", rooms: ["orders", "kds"] },
      ],
      outside: ["tests"],
      sideways: [{ from: "orders", to: "kds", why: "the desk shows the kitchen's cards" }],
      knownBreaks: [
        { from: "kds", to: "orders", why: "being split" },
        { from: "kds", to: "app", why: "being split" },
      ],
    });
  });

  it("names an upward import, a sideways one the map does not allow, and a stale line", () => {
    const map: FloorMap = {
      floors: [
        { name: "app", rooms: ["main.tsx", "app"] },
        { name: "pages", rooms: ["orders", "kds", "staff"] },
        { name: "shell", rooms: ["shell"] },
        { name: "ground", rooms: ["ui", "i18n"] },
      ],
      outside: ["tests"],
      sideways: [
        { from: "main.tsx", to: "app", why: "the entry starts the app" },
        { from: "orders", to: "kds", why: "the desk shows the kitchen's cards" },
        { from: "ui", to: "i18n", why: "the kit's own words" },
      ],
      knownBreaks: [{ from: "staff", to: "orders", why: "being split" }],
    };
    const graph: ModuleGraph = new Map([
      ["main.tsx", ["app/routes.ts", "shell/router.tsx"]],
      ["app/routes.ts", ["orders/OrderDesk.tsx", "kds/KdsPage.tsx"]],
      ["orders/OrderDesk.tsx", ["kds/cards.ts", "ui/Button.tsx", "orders/desk.ts"]],
      ["kds/KdsPage.tsx", ["orders/desk.ts", "shell/pb.ts"]],
      ["shell/pb.ts", ["orders/desk.ts", "ui/Button.tsx"]],
      ["shell/pb.test.ts", ["orders/desk.ts", "tests/fixtures.ts"]],
      ["ui/Button.tsx", ["i18n/translation.ts"]],
      ["i18n/translation.ts", ["ui/Button.tsx"]],
      ["tests/fixtures.ts", ["app/routes.ts"]],
      ["printing/tickets.ts", ["ui/Button.tsx"]],
      ["kds/cards.ts", ["tests/fixtures.ts"]],
    ]);
    expect(floorOffences(graph, map)).toEqual([
      "i18n/translation.ts -> ui/Button.tsx: sideways within ground, not in the map",
      "kds/KdsPage.tsx -> orders/desk.ts: sideways within pages, not in the map",
      "kds/cards.ts -> tests/fixtures.ts: kds reaches outside the floors",
      "printing: on no floor",
      "shell/pb.ts -> orders/desk.ts: up from shell to pages",
      "staff -> orders: in the map, but no import needs it",
    ]);
  });

  it("hold in the pages, imports on demand counted", () => {
    const map = readFloorMap(readFileSync(join(webRoot, "..", "DEVELOPERS.md"), "utf8"));
    const graph = readModuleGraph(webRoot, { onDemand: true });
    expect(graph.get("main.tsx")?.length ?? 0).toBeGreaterThan(0);
    expect(floorOffences(graph, map)).toEqual([]);
  }, 60_000);
});
