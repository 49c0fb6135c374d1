import { describe, expect, it } from "vitest";
import { showsAppHeader } from "./headerRoutes";

describe("showsAppHeader", () => {
  it.each([
    ["/dashboard", true],
    ["/reservations", true],
    ["/inventory", true],
    ["/inventory/receive", true],
    ["/inventory/suppliers/view", true],
    ["/", false],
    ["/staff", false],
    ["/pos", false],
    ["/inventoryx", false],
  ])("%s: %s", (path, shown) => {
    expect(showsAppHeader(path)).toBe(shown);
  });
});
