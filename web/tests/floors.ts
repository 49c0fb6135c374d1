// The floors of the pages: each top folder of web/ stands on one floor, and an import goes down
// a floor, or sideways only where the map allows it. The map is the one in DEVELOPERS.md
// ("The floors of the pages"): its tables are read here, so the guide and the test cannot drift.
import type { ModuleGraph } from "./moduleGraph";

export interface FolderPair {
  from: string;
  to: string;
  why: string;
}

export interface FloorMap {
  /** Top floor first; each floor's rooms are top folders (`pos`) or files at the root (`main.tsx`). */
  floors: { name: string; rooms: string[] }[];
  /** Rooms on no floor: the tests and the build's own files, which may reach any floor. */
  outside: string[];
  /** Imports within a floor that the map allows, each with its reason. */
  sideways: FolderPair[];
  /** Imports that break the floors today and are being mended elsewhere. */
  knownBreaks: FolderPair[];
}

const sectionHeading = "## The floors of the pages";

function tableRows(lines: string[]): string[][] {
  return lines
    .filter((line) => line.trim().startsWith("|"))
    .map((line) =>
      line
        .trim()
        .replace(/^\||\|$/g, "")
        .split("|")
        .map((cell) => cell.trim()),
    )
    .slice(2); // the header and its rule
}

const roomNames = (cell: string) =>
  [...cell.matchAll(/`([^`]+)`/g)].map((match) => match[1].replace(/\/$/, ""));

function pairs(rows: string[][]): FolderPair[] {
  return rows.flatMap(([from, to, why]) =>
    roomNames(from).flatMap((f) => roomNames(to).map((t) => ({ from: f, to: t, why }))),
  );
}

/** Reads the floors, the allowed sideways imports and the known breaks from the guide's map. */
export function readFloorMap(guide: string): FloorMap {
  const start = guide.indexOf(sectionHeading);
  if (start < 0) throw new Error(`no "${sectionHeading}" section`);
  const rest = guide.slice(start + sectionHeading.length);
  const end = rest.search(/^## /m);
  const section = (end < 0 ? rest : rest.slice(0, end)).split("\n");
  const tables = new Map<string, string[][]>();
  let heading = "";
  let lines: string[] = [];
  for (const line of [...section, "### end"]) {
    if (!line.startsWith("### ")) {
      lines.push(line);
      continue;
    }
    if (heading) tables.set(heading, tableRows(lines));
    heading = line.slice(4).trim();
    lines = [];
  }
  const table = (name: string) => {
    const rows = tables.get(name);
    if (!rows) throw new Error(`the map has no "### ${name}" table`);
    return rows;
  };
  const floors = table("Floors").map(([name, rooms]) => ({ name, rooms: roomNames(rooms) }));
  return {
    floors: floors.filter((floor) => floor.name !== "outside"),
    outside: floors.find((floor) => floor.name === "outside")?.rooms ?? [],
    sideways: pairs(table("Sideways")),
    knownBreaks: pairs(table("Known breaks")),
  };
}

/** The room of a module: its top folder, or its own name at the root. */
export const roomOf = (file: string) => file.split("/")[0];

/** A test and a test's helper stand outside the floors, wherever they live. */
const isTestModule = (file: string) =>
  /\.test\.tsx?$/.test(file) || file.split("/").includes("testing");

/**
 * Each import that breaks the map, as `from -> to: why`, sorted; then each room on no floor, and
 * each allowed or known pair no import uses any more (a stale line of the map).
 */
export function floorOffences(graph: ModuleGraph, map: FloorMap): string[] {
  const floorOf = new Map<string, number>();
  map.floors.forEach((floor, level) => floor.rooms.forEach((room) => floorOf.set(room, level)));
  const outside = new Set(map.outside);
  const key = (from: string, to: string) => `${from} ${to}`;
  const sideways = new Set(map.sideways.map((pair) => key(pair.from, pair.to)));
  const known = new Set(map.knownBreaks.map((pair) => key(pair.from, pair.to)));
  const used = new Set<string>();
  const offences: string[] = [];
  const unplaced = new Set<string>();

  for (const [file, targets] of graph) {
    const from = roomOf(file);
    if (outside.has(from) || isTestModule(file)) continue;
    const fromFloor = floorOf.get(from);
    if (fromFloor === undefined) {
      unplaced.add(from);
      continue;
    }
    for (const target of targets) {
      const to = roomOf(target);
      if (to === from || isTestModule(target)) continue;
      const toFloor = floorOf.get(to);
      if (toFloor !== undefined && toFloor > fromFloor) continue;
      const pair = key(from, to);
      if (toFloor === fromFloor && sideways.has(pair)) {
        used.add(pair);
        continue;
      }
      if (known.has(pair)) {
        used.add(pair);
        continue;
      }
      const floorName = (level: number) => map.floors[level].name;
      const why =
        toFloor === undefined
          ? outside.has(to)
            ? `${from} reaches outside the floors`
            : `${to} is on no floor`
          : toFloor === fromFloor
            ? `sideways within ${floorName(fromFloor)}, not in the map`
            : `up from ${floorName(fromFloor)} to ${floorName(toFloor)}`;
      offences.push(`${file} -> ${target}: ${why}`);
    }
  }
  for (const room of unplaced) offences.push(`${room}: on no floor`);
  for (const pair of [...map.sideways, ...map.knownBreaks])
    if (!used.has(key(pair.from, pair.to)))
      offences.push(`${pair.from} -> ${pair.to}: in the map, but no import needs it`);
  return offences.sort();
}

/** Each pair of rooms that import each other, as `a <-> b`, sorted. */
export function mutualRooms(graph: ModuleGraph): string[] {
  const edges = new Set<string>();
  for (const [file, targets] of graph)
    for (const target of targets)
      if (roomOf(file) !== roomOf(target)) edges.add(`${roomOf(file)} ${roomOf(target)}`);
  return [...edges]
    .map((edge) => edge.split(" "))
    .filter(([a, b]) => a < b && edges.has(`${b} ${a}`))
    .map(([a, b]) => `${a} <-> ${b}`)
    .sort();
}
