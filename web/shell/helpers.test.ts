// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { pcount, perfCounts, pmark, pmeasure, resetPerfForTests } from "./perf";
import { hasArabic } from "./textScript";

describe("hasArabic", () => {
  it.each([
    ["", false],
    [null, false],
    ["Chawarma", false],
    ["شاورما", true],
    ["Table ٣", true],
    ["\u0750\u077F", false],
    ["\uFB50", false],
  ])("%j is %s", (text, expected) => {
    expect(hasArabic(text)).toBe(expected);
  });
});

describe("performance counters", () => {
  afterEach(() => {
    localStorage.clear();
    resetPerfForTests();
    performance.clearMarks();
    performance.clearMeasures();
    vi.restoreAllMocks();
  });

  it("do nothing without quenzo_perf", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    pmark("checkout:start");
    pmeasure("checkout:order-upsert", "checkout:start");
    pcount("render");
    expect(log).not.toHaveBeenCalled();
    expect(performance.getEntriesByType("mark")).toHaveLength(0);
    expect(perfCounts().size).toBe(0);
  });

  it("count, mark and chain measurements when switched on", () => {
    localStorage.setItem("quenzo_perf", "1");
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    pcount("render");
    pcount("render");
    pmark("checkout:start");
    pmeasure("checkout:order-upsert", "checkout:start");
    pmeasure("checkout:promo", "checkout:order-upsert");
    expect(perfCounts().get("render")).toBe(2);
    expect(log.mock.calls.map((c) => String(c[0]).replace(/[\d.]+ms$/, "Nms"))).toEqual([
      "[perf] checkout:order-upsert: Nms",
      "[perf] checkout:promo: Nms",
    ]);
    expect(String(log.mock.calls[0][0])).toMatch(/: \d+\.\dms$/);
  });

  it("swallow a missing start mark", () => {
    localStorage.setItem("quenzo_perf", "1");
    expect(() => pmeasure("x", "never-marked")).not.toThrow();
  });
});
