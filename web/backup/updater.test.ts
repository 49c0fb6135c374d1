import { describe, expect, it } from "vitest";
import { nextProgress, NO_PROGRESS, sizeLine, type DownloadEvent } from "./updater";

const MiB = 1024 * 1024;
const fold = (events: DownloadEvent[]) => events.reduce(nextProgress, NO_PROGRESS);

describe("download progress", () => {
  it.each<[string, DownloadEvent[], number, string | null]>([
    [
      "nothing received",
      [{ event: "Started", data: { contentLength: 20 * MiB } }],
      0,
      "0.0 / 20.0 MB",
    ],
    [
      "a quarter",
      [
        { event: "Started", data: { contentLength: 20 * MiB } },
        { event: "Progress", data: { chunkLength: 2 * MiB } },
        { event: "Progress", data: { chunkLength: 3 * MiB } },
      ],
      25,
      "5.0 / 20.0 MB",
    ],
    [
      "a rounded third",
      [
        { event: "Started", data: { contentLength: 3 * MiB } },
        { event: "Progress", data: { chunkLength: MiB } },
      ],
      33,
      "1.0 / 3.0 MB",
    ],
    [
      "no announced size",
      [
        { event: "Started", data: { contentLength: null } },
        { event: "Progress", data: { chunkLength: 5 * MiB } },
      ],
      0,
      null,
    ],
    [
      "finished without a size",
      [
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 5 * MiB } },
        { event: "Finished" },
      ],
      100,
      null,
    ],
  ])("%s", (_, events, percent, line) => {
    const progress = fold(events);
    expect(progress.percent).toBe(percent);
    expect(sizeLine(progress)).toBe(line);
  });
});
