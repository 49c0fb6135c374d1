import { describe, expect, it } from "vitest";
import { breakpointColumns, gridColumns } from "./VirtualGrid";

describe("virtual grid columns", () => {
  it.each([
    [0, 1],
    [224, 1],
    [459, 1],
    [460, 2],
    [1280, 5],
  ])("a %i px box holds %i columns of 224 px with 12 px gaps", (width, columns) => {
    expect(gridColumns(width, 224, 12)).toBe(columns);
  });
});

describe("virtual grid columns by window width", () => {
  const steps = [
    [480, 3],
    [768, 4],
    [1536, 7],
  ] as const;
  it.each([
    [0, 1],
    [479, 1],
    [480, 3],
    [767, 3],
    [768, 4],
    [1535, 4],
    [1536, 7],
    [2560, 7],
  ])("a %i px window takes %i columns", (width, columns) => {
    expect(breakpointColumns(width, steps)).toBe(columns);
  });
});
