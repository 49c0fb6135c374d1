import { describe, expect, it } from "vitest";
import {
  exerciseArchiveName,
  joinFolder,
  returnPointName,
  suggestExerciseName,
} from "./exerciseNames";

describe("suggestExerciseName", () => {
  it.each([
    ["2025", "2026"],
    ["FY 2025-2", "FY 2025-3"],
    ["Year 2025/26", "Year 2025/27"],
    ["Exercise 09", "Exercise 10"],
    ["FY 99 (closing)", "FY 100 (closing)"],
    ["Budget 007", "Budget 008"],
    ["Opening year", ""],
    ["", ""],
    [null, ""],
  ])("%s suggests %s", (active, suggested) => {
    expect(suggestExerciseName(active)).toBe(suggested);
  });
});

describe("exercise archive names", () => {
  const createdAt = "2026-01-02T03:04:05.678Z";
  it.each([
    ["Year 2025/26", "quenzo-exercise-Year-2025-26-2026-01-02T03-04-05-678Z.qbk"],
    ["FY_2025-2", "quenzo-exercise-FY_2025-2-2026-01-02T03-04-05-678Z.qbk"],
    ["Année  fiscale", "quenzo-exercise-Ann-e-fiscale-2026-01-02T03-04-05-678Z.qbk"],
    ["../../etc", "quenzo-exercise--etc-2026-01-02T03-04-05-678Z.qbk"],
    ["", "quenzo-exercise-exercise-2026-01-02T03-04-05-678Z.qbk"],
    [undefined, "quenzo-exercise-exercise-2026-01-02T03-04-05-678Z.qbk"],
  ])("%s is archived as %s", (name, file) => {
    expect(exerciseArchiveName(name, createdAt)).toBe(file);
  });

  it("names the return point after the copy's time", () => {
    expect(returnPointName(createdAt)).toBe("quenzo-live-return-2026-01-02T03-04-05-678Z.qbk");
  });

  it.each([
    ["D:\\Backups", "D:\\Backups/a.qbk"],
    ["/home/owner/backups", "/home/owner/backups/a.qbk"],
    ["/home/owner/backups/", "/home/owner/backups/a.qbk"],
    ["E:\\", "E:\\a.qbk"],
  ])("joins %s with the file name", (folder, full) => {
    expect(joinFolder(folder, "a.qbk")).toBe(full);
  });
});
