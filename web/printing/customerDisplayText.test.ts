import { describe, expect, it } from "vitest";
import {
  ARABIC_FORMS,
  displayFrame,
  encodeCp1256,
  formatDisplayLine,
  shapeArabic,
} from "./customerDisplayText";

const hex = (bytes: Uint8Array) => Buffer.from(bytes).toString("hex").toUpperCase();
const codes = (s: string) => Array.from(s, (c) => c.codePointAt(0)!.toString(16).toUpperCase());

describe("the presentation-form table", () => {
  it("holds 36 letters and 4 ligatures whose forms are the letter's own compatibility forms", () => {
    expect(ARABIC_FORMS.size).toBe(40);
    for (const [letter, forms] of ARABIC_FORMS) {
      if (letter >= 0xfef5) continue;
      for (const form of [forms.isolated, forms.final, forms.initial, forms.medial])
        expect(String.fromCharCode(form).normalize("NFKC")).toBe(String.fromCharCode(letter));
    }
    expect(ARABIC_FORMS.get(0x0621)).toMatchObject({ isolated: 0xfe80, medial: 0xfe80 });
    expect(ARABIC_FORMS.get(0xfefb)).toMatchObject({ isolated: 0xfefb, final: 0xfefc });
  });
});

describe("formatDisplayLine", () => {
  it.each([
    [
      "a 25-character line keeps its first 20",
      "ABCDEFGHIJKLMNOPQRSTUVWXY",
      "left",
      "ABCDEFGHIJKLMNOPQRST",
    ],
    ["an empty line is 20 spaces", "", "left", " ".repeat(20)],
    ["left pads after", "Hi", "left", "Hi" + " ".repeat(18)],
    ["right pads before", "Hi", "right", " ".repeat(18) + "Hi"],
    ["center puts floor(gap / 2) before", "Odd", "center", " ".repeat(8) + "Odd" + " ".repeat(9)],
    [
      "control characters are dropped",
      "Bur\u001b@ger\r\n\u007f",
      "left",
      "Bur@ger" + " ".repeat(13),
    ],
  ])("%s", (_, text, alignment, expected) => {
    expect(formatDisplayLine(text, 20, alignment)).toBe(expected);
  });

  it("joins two dual-joining letters and an alef as initial, medial and final", () => {
    // ب ت ا
    expect(codes(shapeArabic("\u0628\u062a\u0627"))).toEqual(["FE91", "FE98", "FE8E"]);
    // An alef does not join what follows it: ا ب stay isolated.
    expect(codes(shapeArabic("\u0627\u0628"))).toEqual(["FE8D", "FE8F"]);
  });

  it("makes lam-alef one ligature, final after a joining letter", () => {
    expect(codes(shapeArabic("\u0644\u0627"))).toEqual(["FEFB"]);
    expect(codes(shapeArabic("\u0628\u0644\u0623"))).toEqual(["FE91", "FEF8"]);
  });

  it("reverses an Arabic line but keeps numbers and Latin runs readable", () => {
    // "المجموع 12.50 DA" read right to left becomes "AD 12.50 <reversed shaped word>" padded.
    const line = formatDisplayLine(
      "\u0627\u0644\u0645\u062c\u0645\u0648\u0639 12.50 DA",
      20,
      "left",
    );
    expect(line.length).toBe(20);
    expect(line.startsWith("DA 12.50 ")).toBe(true);
    // Mirrored default: the padding comes before the text, so after reversal it trails.
    expect(formatDisplayLine("\u0644\u0648", 20, "left")).toBe("\ufeee\ufedf" + " ".repeat(18));
    expect(formatDisplayLine("\u0644\u0648", 20, "right")).toBe(" ".repeat(18) + "\ufeee\ufedf");
  });
});

describe("display frames", () => {
  const spaces = (n: number) => "20".repeat(n);

  it.each([
    ["utf-8", "1B40EFBBAEEFBB9F" + spaces(38)],
    ["cp1256", "1B40E6E1" + spaces(38)],
    ["ascii", "1B403F3F" + spaces(38)],
  ])('writeLines("لو", "") in %s', (encoding, expected) => {
    expect(hex(displayFrame("\u0644\u0648", "", "left", encoding).frame)).toBe(expected);
  });

  it("sends the lam-alef ligature as 3F in cp1256 and as EF BB BB in UTF-8", () => {
    expect(hex(displayFrame("\u0644\u0627", "", "left", "cp1256").frame).slice(0, 6)).toBe(
      "1B403F",
    );
    expect(hex(displayFrame("\u0644\u0627", "", "left", "utf-8").frame).slice(0, 10)).toBe(
      "1B40EFBBBB",
    );
  });

  it("maps cp1256 by the code page, unknown letters and non-Arabic to 3F", () => {
    expect(
      hex(
        encodeCp1256(
          "\u0621\u0636\u0637\u063a\u0640\u0641\u0644\u0648\u0649\u064a\u064b\u060c\u061f",
        ),
      ),
    ).toBe("C1D6D8DBDCDDE1E6ECEDF0A1BF");
    expect(hex(encodeCp1256("\u063b\u00e9\u20ac\ufe80A"))).toBe("3F3F3FC141");
  });
});
