import { useEffect, useState } from "react";

/** The whole number a committed field holds, or null when its text is not a number. */
export function wholeNumber(text: string): number | null {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) ? n : null;
}

/** The number a committed field holds (decimals kept), or null. */
export function decimalNumber(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : null;
}

export const clamp = (n: number, low: number, high: number) => Math.min(high, Math.max(low, n));

/**
 * A number field's working text, following the stored value. On commit the parser reads the
 * text; a non-number puts the stored value back and saves nothing.
 */
export function useNumericField(
  stored: number,
  save: (n: number) => unknown,
  parse: (text: string) => number | null = wholeNumber,
) {
  const [text, setText] = useState(String(stored));
  // Bumped after a save, so a clamped value that equals the stored one still shows.
  const [saved, setSaved] = useState(0);
  useEffect(() => setText(String(stored)), [stored, saved]);
  return {
    value: text,
    onChange: setText,
    onCommit: () => {
      const n = parse(text);
      if (n === null) setText(String(stored));
      else void Promise.resolve(save(n)).finally(() => setSaved((c) => c + 1));
    },
  };
}
