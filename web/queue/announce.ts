import { CHIMES, chime } from "../kds/chimes";

const SPEECH_DELAY_MS = 500;

/** The chime, then the sentence half a second later; missing audio or speech is logged only. */
export function announceReady(queueNumber: string): void {
  chime(CHIMES.queueReady, "Audio chime playback failed:");
  setTimeout(() => {
    try {
      const speech = globalThis.speechSynthesis;
      if (!speech || typeof globalThis.SpeechSynthesisUtterance !== "function") {
        console.warn("Speech synthesis failed:", "not available in this web view");
        return;
      }
      speech.cancel();
      const sentence = new SpeechSynthesisUtterance(
        `Order number ${queueNumber} is ready for pickup`,
      );
      sentence.rate = 0.85;
      sentence.pitch = 1;
      speech.speak(sentence);
    } catch (error) {
      console.warn("Speech synthesis failed:", error);
    }
  }, SPEECH_DELAY_MS);
}
