// Stand-ins for Web Audio and speech synthesis that record what a page plays and says.

export interface PlayedNote {
  wave: string;
  frequency: number;
  start: number;
  stop: number;
  peak: number;
  floor: number;
}

export interface AudioRecord {
  /** One entry per audio context the page opened. */
  chimes: PlayedNote[][];
  closed: number;
  spoken: { text: string; rate: number; pitch: number }[];
  cancels: number;
}

/** Installs the stand-ins on globalThis; the answer fills as the page plays and speaks. */
export function installAudioStandIn(): AudioRecord {
  const record: AudioRecord = { chimes: [], closed: 0, spoken: [], cancels: 0 };
  class FakeAudioContext {
    currentTime = 0;
    destination = {};
    state = "running";
    private notes: PlayedNote[] = [];
    constructor() {
      record.chimes.push(this.notes);
    }
    createOscillator() {
      const note: PlayedNote = { wave: "", frequency: 0, start: 0, stop: 0, peak: 0, floor: 0 };
      this.notes.push(note);
      return {
        set type(w: string) {
          note.wave = w;
        },
        frequency: { setValueAtTime: (f: number) => (note.frequency = f) },
        connect: () => {},
        start: (at: number) => (note.start = at),
        stop: (at: number) => (note.stop = at),
        note,
      };
    }
    createGain() {
      const notes = this.notes;
      return {
        gain: {
          setValueAtTime: () => {},
          linearRampToValueAtTime: (v: number) => (notes[notes.length - 1].peak = v),
          exponentialRampToValueAtTime: (v: number) => (notes[notes.length - 1].floor = v),
        },
        connect: () => {},
      };
    }
    close() {
      record.closed += 1;
      return Promise.resolve();
    }
  }
  class FakeUtterance {
    rate = 1;
    pitch = 1;
    constructor(public text: string) {}
  }
  Object.assign(globalThis, {
    AudioContext: FakeAudioContext,
    SpeechSynthesisUtterance: FakeUtterance,
    speechSynthesis: {
      cancel: () => (record.cancels += 1),
      speak: (u: FakeUtterance) =>
        record.spoken.push({ text: u.text, rate: u.rate, pitch: u.pitch }),
    },
  });
  return record;
}
