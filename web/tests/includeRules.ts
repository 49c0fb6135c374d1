// The `#include` lines of the data server (`server/`) and the host (`src/`), and the rules that
// keep their shared helpers in their own rooms:
// - a helper that several areas use lives in `server/api/` or `server/core/`, never in a domain:
//   other folders take from `server/orders/` and `server/cash/` only what those areas own;
// - `server/schema/` (the collections), `server/db/` (the database that holds them) and
//   `server/records/` (reads and writes of records) include one another one way only;
// - the host's shared state (`src/app/state.h`) is put together by `app/` and used by `bridge/`
//   and `shell/`; the areas below take only their own part of it, handed down.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";

/** Each source file (repository-relative) with the repository files it includes. */
export type IncludeGraph = Map<string, string[]>;

const sourceFile = /\.(h|cpp)$/;
const includeLine = /^\s*#\s*include\s+"([^"]+)"/gm;

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return sourceFile.test(name) ? [path] : [];
  });
}

/** The quoted includes of a C++ file, in order. */
export function includedFiles(text: string): string[] {
  return [...text.matchAll(includeLine)].map((m) => m[1]);
}

export function readIncludeGraph(repoRoot: string, folders: string[]): IncludeGraph {
  const graph: IncludeGraph = new Map();
  for (const folder of folders)
    for (const path of sourceFiles(join(repoRoot, folder)))
      graph.set(relative(repoRoot, path), includedFiles(readFileSync(path, "utf8")));
  return graph;
}

// What the orders and cash areas own and other areas may use; a helper that is not about orders
// or cash belongs in api/ (route answers, field readers) or core/ (money, ids, clock).
export const domainHeaders = new Set([
  "server/orders/desk_routes.h",
  "server/orders/numbers.h",
  "server/orders/order_audit.h",
  "server/orders/orders.h",
  "server/orders/till_rights.h",
  "server/cash/cash.h",
  "server/cash/drawer.h",
  "server/cash/ledger.h",
  "server/cash/tenders.h",
]);

// Lowest first: each may include the ones before it, never the ones after.
export const storageFloors = ["server/schema/", "server/db/", "server/records/"];

const stateHeader = "src/app/state.h";
const stateUsers = ["src/app/", "src/bridge/", "src/shell/"];
const belowApp = ["src/cloud/", "src/data_root/", "src/data_server/", "src/devices/"];

const folderOf = (file: string) => file.split("/").slice(0, 2).join("/") + "/";

/** Every include that breaks a rule, as "file -> included: why". */
export function includeOffences(graph: IncludeGraph): string[] {
  const offences: string[] = [];
  for (const [file, included] of graph) {
    const folder = folderOf(file);
    for (const target of included) {
      const offence = (why: string) => offences.push(`${file} -> ${target}: ${why}`);
      const targetFolder = folderOf(target);
      if (
        (targetFolder === "server/orders/" || targetFolder === "server/cash/") &&
        folder !== targetFolder &&
        !domainHeaders.has(target)
      )
        offence("a shared helper kept in a domain's room");
      const from = storageFloors.indexOf(folder);
      const to = storageFloors.indexOf(targetFolder);
      if (from >= 0 && to > from) offence("schema, db and records include one way only");
      if (target === stateHeader && !stateUsers.includes(folder))
        offence("the shared state is used by app, bridge and shell only");
      else if (targetFolder === "src/app/" && belowApp.includes(folder))
        offence("an area below app reaches up into it");
    }
  }
  return offences.sort();
}
