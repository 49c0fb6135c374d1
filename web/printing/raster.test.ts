import { describe, expect, it } from "vitest";
import { hasArabic, pixelsToGSv0 } from "./raster";

// Drawing is covered by the browser suite (tests/e2e/printing.e2e.ts); the pixel scan and the
// Arabic test need no canvas.

function pixels(width: number, height: number, black: Array<[number, number]>) {
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (const [x, y] of black) data.set([0, 0, 0, 255], (y * width + x) * 4);
  return { width, height, data };
}

describe("pixelsToGSv0", () => {
  it("writes little-endian sizes and rounds the row up to whole bytes", () => {
    const chunk = pixelsToGSv0(pixels(10, 300, [[9, 299]]));
    expect(Array.from(chunk.subarray(0, 8))).toEqual([0x1d, 0x76, 0x30, 0x00, 2, 0, 0x2c, 0x01]);
    expect(chunk).toHaveLength(8 + 2 * 300);
    expect(chunk[8 + 299 * 2 + 1]).toBe(0x40);
    expect(chunk.subarray(8, -1).every((b) => b === 0)).toBe(true);
  });

  it("puts the leftmost pixel in the high bit", () => {
    const chunk = pixelsToGSv0(
      pixels(16, 1, [
        [0, 0],
        [7, 0],
        [8, 0],
      ]),
    );
    expect(Array.from(chunk.subarray(8))).toEqual([0x81, 0x80]);
  });
});

describe("hasArabic", () => {
  it.each([
    ["مرحبا", true],
    ["Menu ب", true],
    ["\u0750", true],
    ["\ufb50", true],
    ["\ufefc", true],
    ["\u08a0", false],
    ["Crème brûlée", false],
    ["", false],
    [null, false],
    [undefined, false],
  ])("%j is %s", (text, expected) => {
    expect(hasArabic(text)).toBe(expected);
  });
});
