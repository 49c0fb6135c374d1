import { describe, expect, it } from "vitest";
import { breakCandidates, sliceRanges, type BlockBox } from "./pagedTicketPdf";

const block = (bottom: number, height: number, children: BlockBox[] = []): BlockBox => ({
  bottom,
  height,
  children,
});

describe("report page slicing", () => {
  it.each([
    ["fits one page", 900, [300, 900], [[0, 900]]],
    [
      "ends pages at the last block that fits",
      1500,
      [600, 1200, 1500],
      [
        [0, 600],
        [600, 1500],
      ],
    ],
    [
      "cuts a block taller than a page at the limit",
      1500,
      [1500],
      [
        [0, 1050],
        [1050, 1500],
      ],
    ],
    [
      "ignores a boundary within a pixel of the page top",
      1200,
      [1, 1200],
      [
        [0, 1050],
        [1050, 1200],
      ],
    ],
    ["answers one slice for an empty ticket", 0, [], [[0, 0]]],
  ])("%s", (_name, total, candidates, slices) => {
    expect(sliceRanges(total, 1050, candidates)).toEqual(slices);
  });

  it("walks into a tall block that has blocks, never into one that fits", () => {
    const ticket = [
      block(100.4, 100, [block(50, 50)]),
      block(1700, 1600, [block(700, 600), block(1300, 600), block(1700, 400)]),
      block(1800, 100),
    ];
    expect(breakCandidates(ticket, 1050)).toEqual([100, 700, 1300, 1700, 1800]);
  });

  it("keeps each boundary once, in order", () => {
    expect(breakCandidates([block(300, 300), block(300, 0), block(120, 120)], 1050)).toEqual([
      120, 300,
    ]);
  });
});
