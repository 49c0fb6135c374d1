// The boards' chimes, synthesised with Web Audio so no sound files ship.

export interface ChimeNote {
  wave: OscillatorType;
  frequency: number;
  /** Seconds after the chime starts. */
  at: number;
  seconds: number;
}

export interface Chime {
  notes: ChimeNote[];
  peak: number;
}

const RISE_SECONDS = 0.05;

export const CHIMES = {
  newTicket: {
    peak: 0.2,
    notes: [
      { wave: "sine", frequency: 523.25, at: 0, seconds: 0.3 },
      { wave: "sine", frequency: 659.25, at: 0.12, seconds: 0.4 },
    ],
  },
  cancelled: {
    peak: 0.15,
    notes: [
      { wave: "sawtooth", frequency: 220, at: 0, seconds: 0.35 },
      { wave: "sawtooth", frequency: 185, at: 0.2, seconds: 0.45 },
    ],
  },
  queueReady: {
    peak: 0.25,
    notes: [
      { wave: "sine", frequency: 587.33, at: 0, seconds: 0.25 },
      { wave: "sine", frequency: 698.46, at: 0.1, seconds: 0.25 },
      { wave: "sine", frequency: 880, at: 0.2, seconds: 0.45 },
    ],
  },
} satisfies Record<string, Chime>;

/**
 * Plays a chime on a context of its own, closed once its last note ends so that a board
 * running all day does not pile up contexts. Throws when the web view has no audio.
 */
export function playChime(chime: Chime): void {
  const Ctor = globalThis.AudioContext;
  if (typeof Ctor !== "function") throw new Error("Web Audio is not available");
  const ctx = new Ctor();
  let end = 0;
  for (const note of chime.notes) {
    const start = ctx.currentTime + note.at;
    const stop = start + note.seconds;
    end = Math.max(end, note.at + note.seconds);
    const oscillator = ctx.createOscillator();
    const gain = ctx.createGain();
    oscillator.type = note.wave;
    oscillator.frequency.setValueAtTime(note.frequency, start);
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(chime.peak, start + RISE_SECONDS);
    gain.gain.exponentialRampToValueAtTime(0.0001, stop);
    oscillator.connect(gain);
    gain.connect(ctx.destination);
    oscillator.start(start);
    oscillator.stop(stop);
  }
  setTimeout(() => void ctx.close().catch(() => {}), end * 1000 + 100);
}

/** Plays a chime; a failure is logged with `label` and the caller goes on. */
export function chime(chime: Chime, label: string): void {
  try {
    playChime(chime);
  } catch (error) {
    console.warn(label, error);
  }
}

/** The longest a chime waits for the page to fall idle, short enough to sound at once. */
const IDLE_WAIT_MS = 150;
const waiting = new Set<Chime>();

/**
 * Plays `chime` once the page has drawn what it was busy with: opening an audio context holds
 * the page's thread for longer than drawing a card. Asked again while it still waits, it
 * plays once, so cards arriving together sound one chime and open one context.
 */
export function chimeSoon(sound: Chime, label: string): void {
  if (waiting.has(sound)) return;
  waiting.add(sound);
  const play = () => {
    waiting.delete(sound);
    chime(sound, label);
  };
  if (typeof requestIdleCallback === "function")
    requestIdleCallback(play, { timeout: IDLE_WAIT_MS });
  else setTimeout(play, 0);
}
