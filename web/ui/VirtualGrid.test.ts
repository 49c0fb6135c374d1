import { describe, expect, it } from "vitest";
import { gridColumns } from "./VirtualGrid";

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
