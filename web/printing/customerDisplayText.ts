// Text for the customer pole display: two lines of 20 cells that print left to right, one byte or
// one UTF-8 character per cell. The display neither shapes nor reorders Arabic, so the line is
// shaped into presentation forms and laid out in visual order before it is encoded.
import type { DisplayAlignment } from "../settings/deviceManagers";

export const DISPLAY_WIDTH = 20;

type Joining = "none" | "right" | "dual";

interface ArabicForms {
  joining: Joining;
  isolated: number;
  final: number;
  initial: number;
  medial: number;
}

// Letters in the order of their presentation forms, which follow one another from U+FE80:
// one form for the hamza, two for a right-joining letter, four for a dual-joining one.
const LETTER_ORDER: [number, Joining][] = [
  [0x0621, "none"],
  [0x0622, "right"],
  [0x0623, "right"],
  [0x0624, "right"],
  [0x0625, "right"],
  [0x0626, "dual"],
  [0x0627, "right"],
  [0x0628, "dual"],
  [0x0629, "right"],
  [0x062a, "dual"],
  [0x062b, "dual"],
  [0x062c, "dual"],
  [0x062d, "dual"],
  [0x062e, "dual"],
  [0x062f, "right"],
  [0x0630, "right"],
  [0x0631, "right"],
  [0x0632, "right"],
  [0x0633, "dual"],
  [0x0634, "dual"],
  [0x0635, "dual"],
  [0x0636, "dual"],
  [0x0637, "dual"],
  [0x0638, "dual"],
  [0x0639, "dual"],
  [0x063a, "dual"],
  [0x0641, "dual"],
  [0x0642, "dual"],
  [0x0643, "dual"],
  [0x0644, "dual"],
  [0x0645, "dual"],
  [0x0646, "dual"],
  [0x0647, "dual"],
  [0x0648, "right"],
  [0x0649, "right"],
  [0x064a, "dual"],
  // The lam-alef ligatures behave as right-joining letters.
  [0xfef5, "right"],
  [0xfef7, "right"],
  [0xfef9, "right"],
  [0xfefb, "right"],
];

function buildForms(): Map<number, ArabicForms> {
  const forms = new Map<number, ArabicForms>();
  let next = 0xfe80;
  for (const [letter, joining] of LETTER_ORDER) {
    if (letter >= 0xfef5) {
      // A ligature is its own isolated form; its final form follows it.
      forms.set(letter, {
        joining,
        isolated: letter,
        final: letter + 1,
        initial: letter,
        medial: letter + 1,
      });
      continue;
    }
    const count = joining === "none" ? 1 : joining === "right" ? 2 : 4;
    const isolated = next;
    const final = count > 1 ? next + 1 : next;
    const initial = count === 4 ? next + 2 : isolated;
    const medial = count === 4 ? next + 3 : final;
    forms.set(letter, { joining, isolated, final, initial, medial });
    next += count;
  }
  return forms;
}

export const ARABIC_FORMS: ReadonlyMap<number, ArabicForms> = buildForms();

const LAM_ALEF: Record<string, string> = {
  "\u0622": "\ufef5",
  "\u0623": "\ufef7",
  "\u0625": "\ufef9",
  "\u0627": "\ufefb",
};

const ARABIC_TEXT = /[\u0600-\u06ff\ufe70-\ufeff]/;
// Control bytes would be commands to the display; a product or welcome text must not send one.
const CONTROL = /[\u0000-\u001f\u007f]/g;
// Runs that keep their reading order inside a reversed Arabic line. Spaces are not in them.
const LEFT_TO_RIGHT_RUN = /[A-Za-z0-9.,$%:+\-*/#@!?()[\]{}]+/g;

export function isArabicDisplayText(text: string): boolean {
  return ARABIC_TEXT.test(text);
}

function joins(first: number | undefined, second: number | undefined): boolean {
  if (first === undefined || second === undefined) return false;
  const a = ARABIC_FORMS.get(first);
  const b = ARABIC_FORMS.get(second);
  return !!a && !!b && a.joining === "dual" && (b.joining === "dual" || b.joining === "right");
}

export function shapeArabic(text: string): string {
  const ligated = text.replace(
    /\u0644([\u0622\u0623\u0625\u0627])/g,
    (_, alef: string) => LAM_ALEF[alef],
  );
  const codes = Array.from(ligated, (ch) => ch.codePointAt(0)!);
  return codes
    .map((code, i) => {
      const forms = ARABIC_FORMS.get(code);
      if (!forms) return String.fromCodePoint(code);
      const before = joins(codes[i - 1], code);
      const after = joins(code, codes[i + 1]);
      const form =
        before && after
          ? forms.medial
          : before
            ? forms.final
            : after
              ? forms.initial
              : forms.isolated;
      return String.fromCharCode(form);
    })
    .join("");
}

function visualOrder(line: string): string {
  const reversed = Array.from(line).reverse().join("");
  return reversed.replace(LEFT_TO_RIGHT_RUN, (run) => Array.from(run).reverse().join(""));
}

/** One display line of exactly `width` UTF-16 code units, in the order the display prints. */
export function formatDisplayLine(
  text: string,
  width = DISPLAY_WIDTH,
  alignment: DisplayAlignment | string = "left",
): string {
  const clean = String(text ?? "").replace(CONTROL, "");
  const arabic = isArabicDisplayText(clean);
  const shaped = arabic ? shapeArabic(clean) : clean;
  let line: string;
  if (shaped.length >= width) {
    line = shaped.slice(0, width);
  } else {
    const gap = width - shaped.length;
    if (alignment === "center") {
      const before = Math.floor(gap / 2);
      line = " ".repeat(before) + shaped + " ".repeat(gap - before);
    } else {
      // Arabic reads from the right, so its default alignment is the mirror of Latin's.
      const padBefore = alignment === "right" ? !arabic : arabic;
      line = padBefore ? " ".repeat(gap) + shaped : shaped + " ".repeat(gap);
    }
  }
  return arabic ? visualOrder(line) : line;
}

// --- encodings -------------------------------------------------------------------------------

const QUESTION = 0x3f;

function isCp1256Letter(code: number): boolean {
  return (
    (code >= 0x0621 && code <= 0x063a) ||
    (code >= 0x0640 && code <= 0x064b) ||
    code === 0x060c ||
    code === 0x061f
  );
}

// The code page's own table, read from the platform decoder, limited to the letters and marks
// the display is known to draw.
function buildCp1256(): Map<number, number> {
  const table = new Map<number, number>();
  const bytes = Uint8Array.from({ length: 128 }, (_, i) => 0x80 + i);
  const text = new TextDecoder("windows-1256").decode(bytes);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (isCp1256Letter(code)) table.set(code, 0x80 + i);
  }
  for (const [letter, forms] of ARABIC_FORMS) {
    const byte = table.get(letter);
    if (byte === undefined) continue; // the ligatures have no byte of their own
    for (const form of [forms.isolated, forms.final, forms.initial, forms.medial])
      table.set(form, byte);
  }
  return table;
}

let cp1256: Map<number, number> | null = null;

export function encodeCp1256(text: string): Uint8Array {
  cp1256 ??= buildCp1256();
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    out[i] = unit <= 0x7f ? unit : (cp1256.get(unit) ?? QUESTION);
  }
  return out;
}

function encodeAscii(text: string): Uint8Array {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    out[i] = unit <= 0x7f ? unit : QUESTION;
  }
  return out;
}

export function encodeDisplayText(text: string, encoding: string | undefined): Uint8Array {
  if (encoding === "cp1256") return encodeCp1256(text);
  if (encoding === "ascii") return encodeAscii(text);
  return new TextEncoder().encode(text);
}

/** ESC @ (clear and home), then both lines back to back: the display wraps after 20 cells. */
export function displayFrame(
  line1: string,
  line2: string,
  alignment: DisplayAlignment | string,
  encoding: string | undefined,
): { frame: Uint8Array; line1: string; line2: string } {
  const first = formatDisplayLine(line1, DISPLAY_WIDTH, alignment);
  const second = formatDisplayLine(line2, DISPLAY_WIDTH, alignment);
  const text = encodeDisplayText(first + second, encoding);
  const frame = new Uint8Array(2 + text.length);
  frame.set([0x1b, 0x40]);
  frame.set(text, 2);
  return { frame, line1: first, line2: second };
}
