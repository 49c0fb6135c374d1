// Byte-level ESC/POS document: an append-only list of chunks joined by `build`.
// It knows nothing of printers or transport; rasters arrive finished through `push`.

export const LF = 10;

export type Codepage = "ascii" | "cp858";

export type ByteChunk = Uint8Array | readonly number[];

export const CODEPAGE_SELECT: Record<Codepage, number | null> = {
  ascii: null,
  cp858: 19,
};

// Positions in the published code page 858. Its other glyphs (box drawing, ×, ¢, ¥ ...) are
// left out on purpose: they fold or print as "?".
// prettier-ignore
export const CP858_MAP: ReadonlyMap<string, number> = new Map([
  ["Ç", 0x80], ["ü", 0x81], ["é", 0x82], ["â", 0x83], ["ä", 0x84], ["à", 0x85], ["å", 0x86],
  ["ç", 0x87], ["ê", 0x88], ["ë", 0x89], ["è", 0x8a], ["ï", 0x8b], ["î", 0x8c], ["ì", 0x8d],
  ["Ä", 0x8e], ["Å", 0x8f], ["É", 0x90], ["æ", 0x91], ["Æ", 0x92], ["ô", 0x93], ["ö", 0x94],
  ["ò", 0x95], ["û", 0x96], ["ù", 0x97], ["ÿ", 0x98], ["Ö", 0x99], ["Ü", 0x9a], ["ø", 0x9b],
  ["£", 0x9c], ["Ø", 0x9d], ["á", 0xa0], ["í", 0xa1], ["ó", 0xa2], ["ú", 0xa3], ["ñ", 0xa4],
  ["Ñ", 0xa5], ["ª", 0xa6], ["º", 0xa7], ["¿", 0xa8], ["®", 0xa9], ["½", 0xab], ["¼", 0xac],
  ["¡", 0xad], ["«", 0xae], ["»", 0xaf], ["Á", 0xb5], ["Â", 0xb6], ["À", 0xb7], ["©", 0xb8],
  ["ã", 0xc6], ["Ã", 0xc7], ["¤", 0xcf], ["Ê", 0xd2], ["Ë", 0xd3], ["È", 0xd4], ["€", 0xd5],
  ["Í", 0xd6], ["Î", 0xd7], ["Ï", 0xd8], ["Ì", 0xde], ["Ó", 0xe0], ["ß", 0xe1], ["Ô", 0xe2],
  ["Ò", 0xe3], ["õ", 0xe4], ["Õ", 0xe5], ["µ", 0xe6], ["Ú", 0xe9], ["Û", 0xea], ["Ù", 0xeb],
  ["ý", 0xec], ["Ý", 0xed], ["±", 0xf1], ["¶", 0xf4], ["§", 0xf5], ["÷", 0xf6], ["°", 0xf8],
  ["·", 0xfa], ["²", 0xfd],
]);

const QUESTION = 0x3f;

export function foldAccents(s: string): string {
  return s.normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

// Text can come from guests (online orders, kiosk names, notes): a control byte in it must
// never reach the printer as a command, so only line feeds survive and tabs become spaces.
// The date and number formatters write no-break and narrow no-break spaces ("7:52:07 PM"),
// which no code page holds: they print as plain spaces rather than as "?".
export function cleanText(s: string): string {
  return s
    .replace(/[\t\u00a0\u1680\u2000-\u200a\u202f\u205f\u3000]/g, " ")
    .replace(/[\u0000-\u0009\u000b-\u001f]/g, "");
}

function encodeAscii(s: string): number[] {
  const folded = foldAccents(s);
  const out = new Array<number>(folded.length);
  for (let i = 0; i < folded.length; i++) {
    const unit = folded.charCodeAt(i);
    out[i] = unit <= 126 ? unit : QUESTION;
  }
  return out;
}

function encodeCp858(s: string): number[] {
  const out: number[] = [];
  for (const ch of s.normalize("NFC")) {
    const cp = ch.codePointAt(0)!;
    if (cp <= 126) {
      out.push(cp);
      continue;
    }
    const mapped = CP858_MAP.get(ch);
    if (mapped !== undefined) {
      out.push(mapped);
      continue;
    }
    const folded = foldAccents(ch);
    const unit = folded.charCodeAt(0);
    out.push(folded.length === 1 && unit <= 126 ? unit : QUESTION);
  }
  return out;
}

// Printable ASCII is the same byte in both code pages and nothing in it is cleaned, folded or
// normalised: most of a Latin ticket's lines take this path.
const PRINTABLE_ASCII = /^[\x20-\x7e]*$/;

function printableAsciiBytes(s: string): number[] {
  const out = new Array<number>(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export function encodeText(s: string, codepage: Codepage): number[] {
  if (PRINTABLE_ASCII.test(s)) return printableAsciiBytes(s);
  const clean = cleanText(s);
  return codepage === "cp858" ? encodeCp858(clean) : encodeAscii(clean);
}

// GS1 check digit: weights 3 and 1 alternate from the rightmost digit.
export function gtinCheckDigit(digits: string): number {
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    const fromRight = digits.length - 1 - i;
    sum += Number(digits[i]) * (fromRight % 2 === 0 ? 3 : 1);
  }
  return (10 - (sum % 10)) % 10;
}

export type BarcodeType = "code128" | "ean13" | "upca";

export interface BarcodeOptions {
  type?: BarcodeType | string;
  height?: number;
  moduleWidth?: number;
  hriPosition?: number;
}

function clampInt(value: number | undefined, fallback: number, min: number, max: number): number {
  const n = typeof value === "number" && Number.isFinite(value) ? Math.round(value) : fallback;
  return Math.min(max, Math.max(min, n));
}

function gtinPayload(data: string, bodyLength: number, name: string): string {
  if (!new RegExp(`^[0-9]{${bodyLength},${bodyLength + 1}}$`).test(data)) {
    throw new Error(`${name}: ${bodyLength} or ${bodyLength + 1} digits required`);
  }
  const body = data.slice(0, bodyLength);
  const check = String(gtinCheckDigit(body));
  if (data.length > bodyLength && data[bodyLength] !== check) {
    throw new Error(`${name}: bad check digit`);
  }
  return body + check;
}

function barcodePayload(data: string, type: unknown): { m: number; payload: string } {
  if (type === "code128") {
    if (!/^[\x20-\x7e]+$/.test(data)) throw new Error("code128: printable ASCII only");
    // "{" opens a code-set escape in the printer's Code 128 form, so a literal one is doubled.
    return { m: 0x49, payload: "{B" + data.replace(/\{/g, "{{") };
  }
  if (type === "ean13") return { m: 0x43, payload: gtinPayload(data, 12, "ean13") };
  return { m: 0x41, payload: gtinPayload(data, 11, "upca") };
}

export interface DocOptions {
  codepage?: Codepage;
  /**
   * Drawn chunks keep their place and are waited for by `settled`, so that the lines of a ticket
   * are drawn together instead of one after the other; `build` then needs `settled` first.
   */
  drawTogether?: boolean;
}

export class Doc {
  readonly parts: ByteChunk[] = [];
  readonly codepage: Codepage;
  private readonly drawTogether: boolean;
  private drawing: Promise<void>[] = [];

  constructor(options?: DocOptions) {
    this.codepage = options?.codepage === "cp858" ? "cp858" : "ascii";
    this.drawTogether = options?.drawTogether === true;
  }

  /** Appends a chunk being drawn (a raster line), in its place among the others. */
  async drawn(chunk: Promise<ByteChunk>): Promise<void> {
    if (!this.drawTogether) {
      this.add(await chunk);
      return;
    }
    const index = this.parts.push([]) - 1;
    const placed = chunk.then((bytes) => {
      this.parts[index] = bytes;
    });
    // A failure surfaces from settled(); until then it is not an unhandled rejection.
    placed.catch(() => {});
    this.drawing.push(placed);
  }

  /** Waits for every drawn chunk; rejects with the first drawing's failure. */
  async settled(): Promise<void> {
    while (this.drawing.length) await Promise.all(this.drawing.splice(0));
  }

  private add(chunk: ByteChunk): this {
    this.parts.push(chunk);
    return this;
  }

  init(): this {
    const table = CODEPAGE_SELECT[this.codepage];
    return this.add(table === null ? [0x1b, 0x40] : [0x1b, 0x40, 0x1b, 0x74, table]);
  }

  align(n: number): this {
    return this.add([0x1b, 0x61, n]);
  }

  bold(on: unknown): this {
    return this.add([0x1b, 0x45, on ? 1 : 0]);
  }

  size(on: unknown): this {
    return this.add([0x1d, 0x21, on ? 0x11 : 0]);
  }

  font(on: unknown): this {
    return this.add([0x1b, 0x4d, on ? 1 : 0]);
  }

  reverse(on: unknown): this {
    return this.add([0x1d, 0x42, on ? 1 : 0]);
  }

  feed(n: number): this {
    return this.add([0x1b, 0x64, n]);
  }

  cut(): this {
    return this.add([0x1d, 0x56, 0x42, 0x00]);
  }

  cutFor(mode?: string | null): this {
    if (mode === "none") return this;
    if (mode === "full") return this.add([0x1d, 0x56, 0x00]);
    return this.cut();
  }

  raw(...bytes: number[]): this {
    return this.add(bytes);
  }

  push(chunk: ByteChunk): this {
    return this.add(chunk);
  }

  text(s?: string | null): this {
    return this.add(s == null ? [] : encodeText(String(s), this.codepage));
  }

  ln(s?: string | null): this {
    if (typeof s === "string" && s !== "") this.text(s);
    return this.add([LF]);
  }

  // Every check runs before anything is appended: a refused barcode leaves the document as it was.
  barcode(data: string, options: BarcodeOptions = {}): this {
    const { m, payload } = barcodePayload(String(data ?? ""), options.type);
    if (payload.length > 255) throw new Error("barcode: payload too long");
    const height = clampInt(options.height, 80, 1, 255);
    const moduleWidth = clampInt(options.moduleWidth, 2, 2, 6);
    const hri = options.hriPosition ?? 2;
    const bytes = [0x1d, 0x68, height, 0x1d, 0x77, moduleWidth, 0x1d, 0x48, hri];
    bytes.push(0x1d, 0x6b, m, payload.length);
    for (let i = 0; i < payload.length; i++) bytes.push(payload.charCodeAt(i));
    return this.add(bytes);
  }

  build(): Uint8Array {
    if (this.drawing.length) throw new Error("Doc.build: drawn chunks not settled");
    let total = 0;
    for (const part of this.parts) total += part.length;
    const out = new Uint8Array(total);
    let offset = 0;
    for (const part of this.parts) {
      // A raster is copied whole; the short command and text chunks byte by byte, which is
      // several times quicker than set() from a plain array.
      if (part instanceof Uint8Array) out.set(part, offset);
      else for (let i = 0; i < part.length; i++) out[offset + i] = part[i];
      offset += part.length;
    }
    return out;
  }
}

// A text line of exactly `width` characters: left, a dot leader, right.
export function dottedRow(left: string, right: string, width: number): string {
  const l = foldAccents(cleanText(left ?? ""));
  const r = foldAccents(cleanText(right ?? ""));
  const gap = width - l.length - r.length;
  if (gap >= 2) return `${l} ${".".repeat(gap - 2)} ${r}`;
  const keep = Math.max(0, width - r.length - 1);
  return `${l.slice(0, keep)} ${r}`.slice(0, Math.max(0, width));
}
