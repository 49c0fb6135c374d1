import { afterEach, describe, expect, it, vi } from "vitest";

// The flags are read once per page load, so each case loads the module afresh.
async function loadWith(stored: string | null) {
  const getItem = vi.fn(() => stored);
  vi.stubGlobal("localStorage", { getItem });
  vi.resetModules();
  const { perfFlag } = await import("./perfFlag");
  return { perfFlag, getItem };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("perfFlag", () => {
  it.each<[string, string | null, string, boolean | undefined, boolean]>([
    ["missing key is on", null, "backgroundPrint", undefined, true],
    ["stored false is off", '{"backgroundPrint":false}', "backgroundPrint", undefined, false],
    ["stored true is on", '{"deferPromoSync":true}', "deferPromoSync", false, true],
    ["absent name gives the default", '{"other":false}', "debouncePersist", false, false],
    ["unreadable value counts as empty", "{not json", "backgroundPrint", undefined, true],
    ["a list counts as empty", "[false]", "0", undefined, true],
    ["inherited names are not flags", "{}", "toString", false, false],
  ])("%s", async (_name, stored, flag, fallback, expected) => {
    const { perfFlag } = await loadWith(stored);
    expect(perfFlag(flag, fallback)).toBe(expected);
  });

  it("reads the storage once per run", async () => {
    const { perfFlag, getItem } = await loadWith('{"backgroundPrint":false}');
    perfFlag("backgroundPrint");
    perfFlag("deferPromoSync");
    expect(getItem).toHaveBeenCalledTimes(1);
  });

  it("works without page storage", async () => {
    vi.stubGlobal("localStorage", undefined);
    vi.resetModules();
    const { perfFlag } = await import("./perfFlag");
    expect(perfFlag("backgroundPrint")).toBe(true);
  });
});
