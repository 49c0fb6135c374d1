import { describe, expect, it } from "vitest";
import { filterClosures, NO_CLOSURE_FILTERS } from "./closureFilters";
import { toSnapshot } from "./zreportSnapshotsApi";

const closures = [-5, 0, 7].map((difference, i) =>
  toSnapshot({
    id: `c${i}`,
    difference,
    report_from: `2026-03-0${i + 1}T10:00:00.000Z`,
    register_name: i ? "Front" : "",
  }),
);
const ids = (f: Partial<typeof NO_CLOSURE_FILTERS>) =>
  filterClosures(closures, { ...NO_CLOSURE_FILTERS, ...f }).map((s) => s.id);

describe("the closures' filters", () => {
  it.each([
    ["none", {}, ["c0", "c1", "c2"]],
    ["= 0", { difference: "zero" as const }, ["c1"]],
    ["< 0", { difference: "negative" as const }, ["c0"]],
    ["min 0", { min: "0" }, ["c1", "c2"]],
    ["min 5 and max -5 hide all", { min: "5", max: "-5" }, []],
    ["a blank bound is none", { min: " " }, ["c0", "c1", "c2"]],
    ["register", { registerName: "Front" }, ["c1", "c2"]],
    ["covered day", { covered: { from: new Date(2026, 2, 2) } }, ["c1"]],
  ])("%s", (_, f, expected) => {
    expect(ids(f)).toEqual(expected);
  });
});
