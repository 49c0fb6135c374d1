// The till's short beeps, made with the Web Audio API so no sound files ship.
import { afterNextPaint } from "../../ui/afterPaint";

interface Tone {
  wave: OscillatorType;
  frequency: number;
  seconds: number;
  gain: number;
  /** Start after the first tone of the sound, in seconds. */
  delay?: number;
}

const SOUNDS = {
  addItem: [
    { wave: "sine", frequency: 800, seconds: 0.1, gain: 0.1 },
    { wave: "sine", frequency: 1200, seconds: 0.15, gain: 0.1, delay: 0.05 },
  ],
  clickPlus: [{ wave: "triangle", frequency: 1000, seconds: 0.05, gain: 0.05 }],
  clickMinus: [{ wave: "triangle", frequency: 600, seconds: 0.05, gain: 0.05 }],
  removeItem: [
    { wave: "sawtooth", frequency: 400, seconds: 0.1, gain: 0.06 },
    { wave: "sawtooth", frequency: 200, seconds: 0.1, gain: 0.06, delay: 0.05 },
  ],
  selectSuccess: [{ wave: "sine", frequency: 660, seconds: 0.15, gain: 0.08 }],
  selectSoft: [{ wave: "sine", frequency: 440, seconds: 0.05, gain: 0.04 }],
  error: [{ wave: "sawtooth", frequency: 150, seconds: 0.2, gain: 0.1 }],
} satisfies Record<string, Tone[]>;

export type SoundName = keyof typeof SOUNDS;

let readSoundEnabled: () => boolean = () => true;

/**
 * The till's cart store hands over the settings' `soundEnabled` here when it loads; it is
 * read at every beep so switching sounds off takes effect at once.
 */
export function connectSoundSetting(read: () => boolean): void {
  readSoundEnabled = read;
}

let context: AudioContext | null = null;

function audioContext(): AudioContext | null {
  if (!context) {
    const Ctor = globalThis.AudioContext;
    if (typeof Ctor !== "function") return null;
    context = new Ctor();
  }
  // Browsers suspend a context made before the first user gesture.
  if (context.state === "suspended") void context.resume().catch(() => {});
  return context;
}

function play(name: SoundName): void {
  try {
    if (!readSoundEnabled()) return;
    // Building a beep's nodes, and the first time its audio context, would hold back the frame
    // that shows what the beep is for; a frame later is too little to hear.
    afterNextPaint(() => schedule(name));
  } catch (error) {
    // A beep must never break a sale.
    console.debug("[POS] sound failed:", error);
  }
}

function schedule(name: SoundName): void {
  try {
    const ctx = audioContext();
    if (!ctx) return;
    for (const tone of SOUNDS[name] as Tone[]) {
      const start = ctx.currentTime + (tone.delay ?? 0);
      const end = start + tone.seconds;
      const oscillator = ctx.createOscillator();
      const gain = ctx.createGain();
      oscillator.type = tone.wave;
      oscillator.frequency.setValueAtTime(tone.frequency, start);
      gain.gain.setValueAtTime(tone.gain, start);
      gain.gain.exponentialRampToValueAtTime(0.01, end);
      oscillator.connect(gain);
      gain.connect(ctx.destination);
      oscillator.start(start);
      oscillator.stop(end);
    }
  } catch (error) {
    // A beep must never break a sale.
    console.debug("[POS] sound failed:", error);
  }
}

export const playSound = Object.fromEntries(
  (Object.keys(SOUNDS) as SoundName[]).map((name) => [name, () => play(name)]),
) as Record<SoundName, () => void>;
