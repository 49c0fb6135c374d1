import { describe, expect, it } from "vitest";
import { getTranslator } from "../i18n/translation";
import type { DataRootInfo } from "./backupApi";
import { dataLocation, progressPercent } from "./backupRun";

const t = getTranslator("en");

describe("the data location box", () => {
  it.each<[Partial<DataRootInfo>, string, string | null]>([
    [{ source: "portable", portable: true, note: "beside the program" }, "Portable", null],
    [
      { source: "env_override", portable: false, note: "set by QUENZO_DATA" },
      "Custom",
      "set by QUENZO_DATA",
    ],
    [{ source: "app_data", portable: false, note: null }, "System folder", null],
    [
      { source: "degraded", portable: true, note: "temporary folder" },
      "System folder",
      "temporary folder",
    ],
  ])("%j shows the badge %s and the note %s", (root, badge, note) => {
    expect(dataLocation({ path: "/srv", ...root } as DataRootInfo, t)).toEqual({ badge, note });
  });
});

describe("the restore's share of the way", () => {
  it.each([
    [null, 0],
    [{ step: "validating", index: 1, total: 0 }, 0],
    [{ step: "restoring_database", index: 4, total: 7 }, 57],
    [{ step: "finalizing", index: 7, total: 7 }, 100],
  ] as const)("%j is %i%", (progress, percent) => {
    expect(progressPercent(progress)).toBe(percent);
  });
});
