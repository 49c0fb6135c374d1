import { describe, expect, it } from "vitest";
import { cn } from "./cn";

describe("cn", () => {
  it.each([
    [["px-2", "px-4"], "px-4"],
    [["a", false, null, undefined, "", ["b", { c: true, d: false }]], "a b c"],
    [["p-2 text-sm", "p-3"], "text-sm p-3"],
  ])("%j gives %j", (input, expected) => {
    expect(cn(...(input as Parameters<typeof cn>))).toBe(expected);
  });
});
