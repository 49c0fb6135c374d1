// Reads ESC/POS bytes back into lines for tests: each printed line with the styles it was
// printed in, raster blocks, feeds and cuts. Covers the command subset our documents write.
import { CP858_MAP } from "../escposDoc";

export interface TextLine {
  kind: "text";
  text: string;
  bold: boolean;
  big: boolean;
  reverse: boolean;
  align: number;
}

export interface RasterBlock {
  kind: "raster";
  bytesPerRow: number;
  height: number;
  data: Uint8Array;
  align: number;
}

export type DecodedItem =
  | TextLine
  | RasterBlock
  | { kind: "feed"; lines: number }
  | { kind: "cut"; mode: "partial" | "full" }
  | { kind: "barcode"; type: number; data: string };

export interface DecodedTicket {
  init: boolean;
  codepage: number | null;
  items: DecodedItem[];
}

const FROM_CP858 = new Map([...CP858_MAP].map(([ch, byte]) => [byte, ch]));

export function decodeEscPos(input: Uint8Array | readonly number[]): DecodedTicket {
  const bytes = Uint8Array.from(input);
  const out: DecodedTicket = { init: false, codepage: null, items: [] };
  const style = { bold: false, big: false, reverse: false, align: 0 };
  let pending = "";
  let i = 0;

  const fail = (what: string): never => {
    throw new Error(`escpos: ${what} at byte ${i}`);
  };
  const need = (n: number) => {
    if (i + n > bytes.length) fail("truncated command");
  };
  const flush = () => {
    out.items.push({ kind: "text", text: pending, ...style });
    pending = "";
  };

  while (i < bytes.length) {
    const b = bytes[i];
    if (b === 0x0a) {
      flush();
      i += 1;
    } else if (b === 0x1b) {
      need(2);
      const c = bytes[i + 1];
      if (c === 0x40) {
        out.init = true;
        i += 2;
      } else {
        need(3);
        const n = bytes[i + 2];
        if (c === 0x74) out.codepage = n;
        else if (c === 0x61) style.align = n;
        else if (c === 0x45) style.bold = n !== 0;
        else if (c === 0x64) out.items.push({ kind: "feed", lines: n });
        else if (c !== 0x4d) fail(`unknown ESC ${c.toString(16)}`);
        i += 3;
      }
    } else if (b === 0x1d) {
      need(2);
      const c = bytes[i + 1];
      if (c === 0x76) {
        need(8);
        const bytesPerRow = bytes[i + 4] | (bytes[i + 5] << 8);
        const height = bytes[i + 6] | (bytes[i + 7] << 8);
        const size = bytesPerRow * height;
        need(8 + size);
        const data = bytes.slice(i + 8, i + 8 + size);
        out.items.push({ kind: "raster", bytesPerRow, height, data, align: style.align });
        i += 8 + size;
      } else if (c === 0x56) {
        need(3);
        if (bytes[i + 2] === 0x42) {
          need(4);
          out.items.push({ kind: "cut", mode: "partial" });
          i += 4;
        } else {
          out.items.push({ kind: "cut", mode: "full" });
          i += 3;
        }
      } else if (c === 0x6b) {
        need(4);
        const length = bytes[i + 3];
        need(4 + length);
        const data = String.fromCharCode(...bytes.slice(i + 4, i + 4 + length));
        out.items.push({ kind: "barcode", type: bytes[i + 2], data });
        i += 4 + length;
      } else {
        need(3);
        const n = bytes[i + 2];
        if (c === 0x21) style.big = n !== 0;
        else if (c === 0x42) style.reverse = n !== 0;
        else if (c !== 0x68 && c !== 0x77 && c !== 0x48) fail(`unknown GS ${c.toString(16)}`);
        i += 3;
      }
    } else {
      pending += b < 0x80 ? String.fromCharCode(b) : (FROM_CP858.get(b) ?? "?");
      i += 1;
    }
  }
  if (pending) flush();
  return out;
}

export const textLines = (ticket: DecodedTicket): TextLine[] =>
  ticket.items.filter((item): item is TextLine => item.kind === "text");

export const rasterBlocks = (ticket: DecodedTicket): RasterBlock[] =>
  ticket.items.filter((item): item is RasterBlock => item.kind === "raster");

/** The printed texts trimmed, blank lines left out. */
export const printedTexts = (ticket: DecodedTicket): string[] =>
  textLines(ticket)
    .map((line) => line.text.trim())
    .filter(Boolean);
