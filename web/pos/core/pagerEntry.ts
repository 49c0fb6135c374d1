// The guest pager's number pad: at most four digits.
export const PAGER_DIGITS = 4;

/** The number after one key: a digit is appended up to four, "backspace" drops the last. */
export function pagerAfter(number: string, key: string): string {
  if (key === "backspace") return number.slice(0, -1);
  if (!/^\d$/.test(key) || number.length >= PAGER_DIGITS) return number;
  return number + key;
}
