import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installAudioStandIn, type AudioRecord } from "../shell/testing/audioStandIn";
import { CHIMES, chime, chimeSoon, playChime } from "./chimes";

let audio: AudioRecord;
beforeEach(() => {
  vi.useFakeTimers();
  audio = installAudioStandIn();
});
afterEach(() => vi.useRealTimers());

const notes = () =>
  audio.chimes[0].map((n) => [
    n.wave,
    n.frequency,
    n.start,
    +(n.stop - n.start).toFixed(2),
    n.peak,
  ]);

describe("chimes", () => {
  it.each([
    [
      "newTicket",
      [
        ["sine", 523.25, 0, 0.3, 0.2],
        ["sine", 659.25, 0.12, 0.4, 0.2],
      ],
    ],
    [
      "cancelled",
      [
        ["sawtooth", 220, 0, 0.35, 0.15],
        ["sawtooth", 185, 0.2, 0.45, 0.15],
      ],
    ],
    [
      "queueReady",
      [
        ["sine", 587.33, 0, 0.25, 0.25],
        ["sine", 698.46, 0.1, 0.25, 0.25],
        ["sine", 880, 0.2, 0.45, 0.25],
      ],
    ],
  ] as const)("%s plays its notes, falling to 0.0001", (name, expected) => {
    playChime(CHIMES[name]);
    expect(notes()).toEqual(expected);
    expect(audio.chimes[0].every((n) => n.floor === 0.0001)).toBe(true);
  });

  it("closes its context after the last note, not before", () => {
    playChime(CHIMES.cancelled);
    vi.advanceTimersByTime(600);
    expect(audio.closed).toBe(0);
    vi.advanceTimersByTime(300);
    expect(audio.closed).toBe(1);
  });

  it("a chime asked for again while it waits plays once; asked after it played, it plays again", () => {
    chimeSoon(CHIMES.newTicket, "failed:");
    chimeSoon(CHIMES.newTicket, "failed:");
    chimeSoon(CHIMES.cancelled, "failed:");
    expect(audio.chimes).toHaveLength(0);
    vi.advanceTimersByTime(200);
    expect(audio.chimes.map((notes) => notes[0].wave)).toEqual(["sine", "sawtooth"]);
    chimeSoon(CHIMES.newTicket, "failed:");
    vi.advanceTimersByTime(200);
    expect(audio.chimes).toHaveLength(3);
  });

  it("without Web Audio logs and goes on", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.stubGlobal("AudioContext", undefined);
    expect(() => chime(CHIMES.newTicket, "Audio chime playback failed:")).not.toThrow();
    expect(warn).toHaveBeenCalledWith("Audio chime playback failed:", expect.any(Error));
    vi.unstubAllGlobals();
  });
});
