import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

interface Scheduled {
  type: string;
  frequency: number;
  gainAt: number[];
  rampTo: number[];
  start: number;
  stop: number;
}

// Records what each oscillator, and the gain node it is wired to, was told.
class FakeAudioContext {
  static made = 0;
  state = "suspended";
  currentTime = 10;
  destination = {};
  scheduled: Scheduled[] = [];
  resume = vi.fn(async () => {
    this.state = "running";
  });
  constructor() {
    FakeAudioContext.made += 1;
    contexts.push(this);
  }
  createGain() {
    const envelope = { gainAt: [] as number[], rampTo: [] as number[] };
    return {
      envelope,
      gain: {
        setValueAtTime: (v: number, t: number) => (envelope.gainAt = [v, t]),
        exponentialRampToValueAtTime: (v: number, t: number) => (envelope.rampTo = [v, t]),
      },
      connect: () => {},
    };
  }
  createOscillator() {
    const tone = { type: "", frequency: 0, start: 0, stop: 0 } as Scheduled;
    this.scheduled.push(tone);
    return {
      set type(t: string) {
        tone.type = t;
      },
      frequency: { setValueAtTime: (v: number) => (tone.frequency = v) },
      connect: (node: { envelope: Pick<Scheduled, "gainAt" | "rampTo"> }) =>
        Object.defineProperties(tone, {
          gainAt: { get: () => node.envelope.gainAt, enumerable: true },
          rampTo: { get: () => node.envelope.rampTo, enumerable: true },
        }),
      start: (t: number) => (tone.start = t),
      stop: (t: number) => (tone.stop = t),
    };
  }
}

let contexts: FakeAudioContext[] = [];

async function load() {
  vi.resetModules();
  return import("./playSound");
}

beforeEach(() => {
  contexts = [];
  FakeAudioContext.made = 0;
  vi.stubGlobal("AudioContext", FakeAudioContext);
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** The beeps asked for so far, played as after the frame that asked for them. */
const played = () => vi.runAllTimers();

describe("playSound", () => {
  it("plays a two-tone sound on the audio clock, each tone fading to 0.01", async () => {
    const { playSound } = await load();
    playSound.addItem();
    played();
    const [ctx] = contexts;
    const near = (x: number) => expect.closeTo(x, 9);
    expect(ctx.scheduled).toEqual([
      {
        type: "sine",
        frequency: 800,
        gainAt: [0.1, 10],
        rampTo: [0.01, near(10.1)],
        start: 10,
        stop: near(10.1),
      },
      {
        type: "sine",
        frequency: 1200,
        gainAt: [0.1, near(10.05)],
        rampTo: [0.01, near(10.2)],
        start: near(10.05),
        stop: near(10.2),
      },
    ]);
  });

  it("makes one context, resumes it when suspended", async () => {
    const { playSound } = await load();
    playSound.clickPlus();
    playSound.error();
    played();
    expect(FakeAudioContext.made).toBe(1);
    expect(contexts[0].resume).toHaveBeenCalledTimes(1);
    expect(contexts[0].scheduled.map((t) => [t.type, t.frequency])).toEqual([
      ["triangle", 1000],
      ["sawtooth", 150],
    ]);
  });

  it("reads the sound setting at every call", async () => {
    const { playSound, connectSoundSetting } = await load();
    let enabled = false;
    connectSoundSetting(() => enabled);
    playSound.removeItem();
    played();
    expect(FakeAudioContext.made).toBe(0);
    enabled = true;
    playSound.removeItem();
    // Switched off after the ask: the beep asked for while on still sounds.
    enabled = false;
    played();
    expect(contexts[0].scheduled).toHaveLength(2);
  });

  it("follows the sound switch of the device settings", async () => {
    const { playSound } = await load();
    // The till's cart store wires the switch when it loads; loading it afresh takes a while on
    // a busy machine.
    await import("../state/usePosStore");
    const { useSettingsStore } = await import("../../settings/useSettingsStore");
    useSettingsStore.setState({ soundEnabled: false });
    playSound.addItem();
    played();
    expect(FakeAudioContext.made).toBe(0);
    useSettingsStore.setState({ soundEnabled: true });
    playSound.clickPlus();
    played();
    expect(contexts[0].scheduled.map((t) => t.frequency)).toEqual([1000]);
  }, 60_000);

  it("stays silent, without failing, where there is no audio", async () => {
    vi.stubGlobal("AudioContext", undefined);
    const { playSound } = await load();
    expect(() => {
      playSound.selectSoft();
      played();
    }).not.toThrow();
  });

  it("builds nothing in the frame that asks, and plays in the order asked once it is drawn", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (fn: FrameRequestCallback) => frames.push(fn));
    vi.stubGlobal("document", { visibilityState: "visible" });
    const { playSound } = await load();
    playSound.clickMinus();
    playSound.selectSuccess();
    vi.runAllTimers();
    expect(FakeAudioContext.made).toBe(0);
    for (const frame of frames.splice(0)) frame(0);
    expect(FakeAudioContext.made).toBe(0);
    vi.runAllTimers();
    expect(contexts[0].scheduled.map((t) => [t.type, t.frequency])).toEqual([
      ["triangle", 600],
      ["sine", 660],
    ]);
  });
});
