import { describe, expect, it } from "vitest";
import { CP858_MAP, Doc, dottedRow, gtinCheckDigit, type Codepage } from "./escposDoc";

const hex = (bytes: Uint8Array) =>
  Array.from(bytes, (b) => b.toString(16).padStart(2, "0").toUpperCase()).join(" ");
const ascii = (s: string) => Array.from(s, (c) => c.charCodeAt(0));

function bytesOf(fill: (doc: Doc) => void, codepage?: Codepage): Uint8Array {
  const doc = new Doc(codepage ? { codepage } : undefined);
  fill(doc);
  return doc.build();
}

describe("init", () => {
  it.each([
    [undefined, "1B 40"],
    ["ascii" as const, "1B 40"],
    ["cp858" as const, "1B 40 1B 74 13"],
  ])("code page %s", (codepage, expected) => {
    expect(hex(bytesOf((d) => d.init(), codepage))).toBe(expected);
  });
});

describe("text encoding", () => {
  it.each([
    ["€5", "ascii", "3F 35"],
    ["€5", "cp858", "D5 35"],
    ["Ştefan", "ascii", "53 74 65 66 61 6E"],
    ["Ştefan", "cp858", "53 74 65 66 61 6E"],
    ["Łódź", "ascii", "3F 6F 64 7A"],
    ["Łódź", "cp858", "3F A2 64 7A"],
    ["e\u0301", "cp858", "82"],
    ["e\u0301", "ascii", "65"],
    ["😀", "cp858", "3F"],
    ["😀", "ascii", "3F 3F"],
    ["×", "cp858", "3F"],
    ["×", "ascii", "3F"],
    ["\u007f", "cp858", "3F"],
    ["\u007f", "ascii", "3F"],
    ["ő", "cp858", "6F"],
    // The formatters' narrow and plain no-break spaces ("7:52 PM", "1 000").
    ["7\u202fPM", "cp858", "37 20 50 4D"],
    ["7\u202fPM", "ascii", "37 20 50 4D"],
    ["1\u00a0000", "cp858", "31 20 30 30 30"],
  ] as const)("%s in %s", (text, codepage, expected) => {
    expect(hex(bytesOf((d) => d.text(text), codepage))).toBe(expected);
  });

  it.each(["ascii", "cp858"] as const)("keeps every printable ASCII byte as it is in %s", (cp) => {
    const printable = Array.from({ length: 0x7f - 0x20 }, (_, i) => 0x20 + i);
    const text = String.fromCharCode(...printable);
    expect(Array.from(bytesOf((d) => d.text(text), cp))).toEqual(printable);
    // One byte past either end of the range leaves the plain path.
    expect(hex(bytesOf((d) => d.text(`${text}\x7f`), cp)).endsWith("7E 3F")).toBe(true);
    expect(hex(bytesOf((d) => d.text(`\x1f${text}`), cp)).startsWith("20 21")).toBe(true);
  });

  it("maps every table entry to its own byte in cp858", () => {
    expect(CP858_MAP.size).toBe(79);
    for (const [ch, byte] of CP858_MAP) {
      expect(Array.from(bytesOf((d) => d.text(ch), "cp858"))).toEqual([byte]);
    }
  });

  // Guest-supplied text must not carry printer commands (drawer kick, cut, reset).
  it.each(["ascii", "cp858"] as const)("drops control characters but keeps LF in %s", (cp) => {
    const hostile = "Bob\x1b@\x1bp\x00\x19\u00b7\x1dV\x00\r\tX\nY";
    expect(hex(bytesOf((d) => d.text(hostile), cp))).toBe(
      hex(new Uint8Array([...ascii("Bob@p"), cp === "cp858" ? 0xfa : 0x3f, ...ascii("V X\nY")])),
    );
  });

  it("gives an empty chunk for null text and a bare LF for ln without text", () => {
    expect(hex(bytesOf((d) => d.text(null)))).toBe("");
    for (const arg of [undefined, null, ""]) {
      expect(hex(bytesOf((d) => d.ln(arg)))).toBe("0A");
    }
    expect(hex(bytesOf((d) => d.ln("Hi")))).toBe("48 69 0A");
  });
});

describe("style commands", () => {
  it.each([
    ["align 2", (d: Doc) => d.align(2), "1B 61 02"],
    ["bold on", (d: Doc) => d.bold("yes"), "1B 45 01"],
    ["bold off", (d: Doc) => d.bold(0), "1B 45 00"],
    ["size on", (d: Doc) => d.size(true), "1D 21 11"],
    ["size off", (d: Doc) => d.size(false), "1D 21 00"],
    ["font B", (d: Doc) => d.font(true), "1B 4D 01"],
    ["reverse on", (d: Doc) => d.reverse(true), "1D 42 01"],
    ["feed", (d: Doc) => d.feed(4), "1B 64 04"],
    ["cut", (d: Doc) => d.cut(), "1D 56 42 00"],
    ["cutFor absent", (d: Doc) => d.cutFor(), "1D 56 42 00"],
    ["cutFor partial", (d: Doc) => d.cutFor("partial"), "1D 56 42 00"],
    ["cutFor other", (d: Doc) => d.cutFor("sideways"), "1D 56 42 00"],
    ["cutFor full", (d: Doc) => d.cutFor("full"), "1D 56 00"],
    ["cutFor none", (d: Doc) => d.cutFor("none"), ""],
    ["raw", (d: Doc) => d.raw(0x1b, 0x70, 0, 25, 250), "1B 70 00 19 FA"],
    ["push", (d: Doc) => d.push(new Uint8Array([1, 2, 3])), "01 02 03"],
  ])("%s", (_name, fill, expected) => {
    expect(hex(bytesOf(fill))).toBe(expected);
  });

  it("builds the chunks in order and keeps them for a second build", () => {
    const doc = new Doc({ codepage: "cp858" }).init().bold(true).ln("A");
    expect(hex(doc.build())).toBe("1B 40 1B 74 13 1B 45 01 41 0A");
    doc.cut();
    expect(hex(doc.build())).toBe("1B 40 1B 74 13 1B 45 01 41 0A 1D 56 42 00");
  });
});

describe("barcode", () => {
  it("writes EAN-13 with the computed check digit", () => {
    expect(gtinCheckDigit("400638133393")).toBe(1);
    const bytes = bytesOf((d) => d.barcode("400638133393", { type: "ean13" }));
    expect(hex(bytes)).toBe(
      "1D 68 50 1D 77 02 1D 48 02 1D 6B 43 0D " + hex(new Uint8Array(ascii("4006381333931"))),
    );
  });

  it("accepts a correct 13th digit and UPC-A by default", () => {
    const ean = bytesOf((d) => d.barcode("4006381333931", { type: "ean13" }));
    expect(hex(ean.slice(9, 13))).toBe("1D 6B 43 0D");
    // 03600029145 -> check digit 2
    const upc = bytesOf((d) => d.barcode("03600029145"));
    expect(hex(upc.slice(9))).toBe("1D 6B 41 0C " + hex(new Uint8Array(ascii("036000291452"))));
  });

  it("clamps height and module width and passes HRI through", () => {
    const bytes = bytesOf((d) =>
      d.barcode("ABC", { type: "code128", height: 0, moduleWidth: 9, hriPosition: 3 }),
    );
    expect(hex(bytes)).toBe("1D 68 01 1D 77 06 1D 48 03 1D 6B 49 05 7B 42 41 42 43");
    const tall = bytesOf((d) => d.barcode("A", { type: "code128", height: 900, moduleWidth: 1 }));
    expect(hex(tall.slice(0, 6))).toBe("1D 68 FF 1D 77 02");
  });

  it("doubles a literal { in Code 128 data", () => {
    const bytes = bytesOf((d) => d.barcode("a{b", { type: "code128" }));
    expect(hex(bytes.slice(9))).toBe("1D 6B 49 06 " + hex(new Uint8Array(ascii("{Ba{{b"))));
  });

  it.each([
    ["x".repeat(253), "code128", null],
    ["x".repeat(254), "code128", "barcode: payload too long"],
    ["{".repeat(126) + "x", "code128", null],
    ["{".repeat(127), "code128", "barcode: payload too long"],
    ["", "code128", "code128: printable ASCII only"],
    ["café", "code128", "code128: printable ASCII only"],
    ["AB\nC", "code128", "code128: printable ASCII only"],
    ["4006381333932", "ean13", "ean13: bad check digit"],
    ["40063813339", "ean13", "ean13: 12 or 13 digits required"],
    ["40063813339a", "ean13", "ean13: 12 or 13 digits required"],
    ["0360002914", "upca", "upca: 11 or 12 digits required"],
    ["036000291453", undefined, "upca: bad check digit"],
  ])("data %j as %s", (data, type, error) => {
    const doc = new Doc().init();
    if (error === null) {
      doc.barcode(data, { type });
      const escapes = data.match(/\{/g)?.length ?? 0;
      expect(doc.build()[14]).toBe(2 + data.length + escapes);
    } else {
      expect(() => doc.barcode(data, { type })).toThrow(error);
      expect(hex(doc.build())).toBe("1B 40");
    }
  });
});

describe("drawn chunks", () => {
  const later = () => {
    let settle: (bytes: number[]) => void = () => {};
    let fail: (error: unknown) => void = () => {};
    const chunk = new Promise<number[]>((resolve, reject) => {
      settle = resolve;
      fail = reject;
    });
    return { chunk, settle, fail };
  };

  it("keeps each drawn chunk in its place, whatever order the drawings end in", async () => {
    const doc = new Doc({ drawTogether: true });
    const [first, second] = [later(), later()];
    doc.raw(1);
    const placed = [doc.drawn(first.chunk), doc.raw(2), doc.drawn(second.chunk), doc.raw(3)];
    // Composing goes on without waiting for the drawing.
    await Promise.all([placed[0], placed[2]]);
    expect(() => doc.build()).toThrow(/not settled/);
    second.settle([0x20]);
    first.settle([0x10, 0x11]);
    await doc.settled();
    expect(hex(doc.build())).toBe("01 10 11 02 20 03");
  });

  it("answers a failed drawing from settled", async () => {
    const doc = new Doc({ drawTogether: true });
    const drawing = later();
    await doc.drawn(drawing.chunk);
    drawing.fail(new Error("no 2D canvas"));
    await expect(doc.settled()).rejects.toThrow("no 2D canvas");
  });
});

describe("dottedRow", () => {
  it.each([
    ["Total", "12.00", 20, "Total ........ 12.00"],
    ["Very long item name", "9876.00", 20, "Very long it 9876.00"],
    ["Ab", "Cd", 6, "Ab  Cd"],
    ["Abc", "Cd", 6, "Abc Cd"],
    ["Crème", "1", 9, "Creme . 1"],
    ["A", "1234567890", 5, " 1234"],
    ["Tab\there", "1", 12, "Tab here . 1"],
  ])("%j / %j in %i", (left, right, width, expected) => {
    const row = dottedRow(left, right, width);
    expect(row).toBe(expected);
    expect(row).toHaveLength(width);
  });
});
