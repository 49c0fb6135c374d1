import { beforeEach, describe, expect, it, vi } from "vitest";
import { CP858_MAP, Doc } from "./escposDoc";
import { DEFAULT_ESCPOS_PROFILE, type EscposProfile } from "./escposTransport";
import {
  AR_RECEIPT_COLS,
  bar,
  centered,
  dashedSep,
  duplicateBanner,
  finish,
  fourCol,
  headerBlock,
  kv,
  money,
  num,
  orderTypeBanner,
  padCenter,
  pagerBlock,
  qrBlock,
  solidSep,
  typeBanner,
  wrapText,
  type TicketContext,
} from "./ticketHelpers";

// Drawing needs a real canvas (covered by the browser suite); here each raster function answers
// a marker chunk so the helpers' choices can be read from the bytes.
const RASTER = 0xee;
const raster = vi.hoisted(() => ({
  calls: [] as Array<{ fn: string; args: unknown[] }>,
}));
vi.mock("./raster", async (importOriginal) => {
  const real = await importOriginal<typeof import("./raster")>();
  const fake =
    (fn: string, result: Uint8Array | null = new Uint8Array([0xee])) =>
    async (...args: unknown[]) => {
      raster.calls.push({ fn, args });
      return result;
    };
  return {
    ...real,
    rasterLine: fake("rasterLine"),
    rasterBanner: fake("rasterBanner"),
    rasterCells: fake("rasterCells"),
    rasterTwoCol: fake("rasterTwoCol"),
    logoToEscposRaster: fake("logoToEscposRaster"),
    dataUrlToGSv0: fake("dataUrlToGSv0"),
  };
});

beforeEach(() => {
  raster.calls.length = 0;
});

function ctxWith(overrides: Partial<TicketContext> = {}, profile: Partial<EscposProfile> = {}) {
  return {
    widthPx: 576,
    lineChars: 48,
    profile: { ...DEFAULT_ESCPOS_PROFILE, ...profile },
    config: {},
    currencySymbol: "DA",
    ...overrides,
  } as TicketContext;
}

const FROM_CP858 = new Map([...CP858_MAP].map(([ch, byte]) => [byte, ch]));

// Printed texts only, without commands, line feeds and rasters.
const textsOf = (toks: string[]) =>
  toks.filter((t) => t !== "LF" && t !== "<raster>" && !/^[a-z]+ \d+$/.test(t));

// The document as readable tokens: text lines, "<cmd>" for known commands, "<raster>".
function tokens(doc: Doc): string[] {
  const names: Record<string, string> = {
    "1b61": "align",
    "1b45": "bold",
    "1d21": "size",
    "1d42": "reverse",
    "1b64": "feed",
  };
  const out: string[] = [];
  for (const part of doc.parts) {
    const bytes = Array.from(part);
    const head = bytes
      .slice(0, 2)
      .map((b) => b.toString(16).padStart(2, "0"))
      .join("");
    if (bytes.length === 1 && bytes[0] === RASTER) out.push("<raster>");
    else if (names[head] && bytes.length === 3) out.push(`${names[head]} ${bytes[2]}`);
    else if (bytes.length === 1 && bytes[0] === 10) out.push("LF");
    else out.push(bytes.map((b) => FROM_CP858.get(b) ?? String.fromCharCode(b)).join(""));
  }
  return out;
}

async function run(fill: (doc: Doc) => unknown): Promise<string[]> {
  const doc = new Doc({ codepage: "cp858" });
  await fill(doc);
  return tokens(doc);
}

describe("centered", () => {
  it("appends nothing for an empty text", async () => {
    expect(await run((d) => centered(d, ctxWith(), ""))).toEqual([]);
  });

  it("draws a text with one Arabic letter as one raster and no text", async () => {
    expect(await run((d) => centered(d, ctxWith(), "Menu ب today", { big: true }))).toEqual([
      "<raster>",
    ]);
    expect(raster.calls[0].args[2]).toEqual({ align: "center", bold: undefined, fontPx: 32 });
  });

  it("frames Latin text in alignment, size and bold", async () => {
    expect(
      await run((d) => centered(d, ctxWith(), "Chez Nous", { bold: true, big: true })),
    ).toEqual(["align 1", "size 17", "bold 1", "Chez Nous", "LF", "bold 0", "size 0", "align 0"]);
  });
});

describe("kv", () => {
  it.each([
    [{}, "Total" + " ".repeat(20) + "12.00 €"],
    [{ big: true }, "Total    12.00 €"],
    [{ big: true, bold: true }, "Total    12.00 €"],
  ])("Total / 12.00 € on 32 characters with %j", async (options, line) => {
    const toks = await run((d) => kv(d, ctxWith({ lineChars: 32 }), "Total", "12.00 €", options));
    expect(toks).toContain(line);
    expect(line).toHaveLength("big" in options ? 16 : 32);
  });

  it("keeps one space when the pair does not fit and measures cleaned text", async () => {
    const ctx = ctxWith({ lineChars: 10 });
    expect(await run((d) => kv(d, ctx, "Customer", "Mohamed"))).toContain("Customer Mohamed");
    expect(await run((d) => kv(d, ctx, "A\x1b\x07", "B"))).toContain("A        B");
  });

  it("draws Arabic pairs with the value on the left", async () => {
    expect(await run((d) => kv(d, ctxWith(), "المجموع", "12.00", { big: true }))).toEqual([
      "<raster>",
    ]);
    expect(raster.calls[0]).toMatchObject({
      fn: "rasterTwoCol",
      args: ["12.00", "المجموع", 576, { fontPx: 30 }],
    });
  });
});

describe("banners", () => {
  it("bar uses reverse type or asterisks", async () => {
    const ctx = ctxWith({ lineChars: 12 });
    expect(await run((d) => bar(d, ctx, "PAID"))).toEqual([
      "align 0",
      "reverse 1",
      "bold 1",
      "    PAID    ",
      "LF",
      "bold 0",
      "reverse 0",
    ]);
    const plain = ctxWith({ lineChars: 12 }, { supportsReverse: false });
    expect(await run((d) => bar(d, plain, "PAID"))).toContain("  * PAID *  ");
  });

  it.each<[string, Partial<EscposProfile>, string[]]>([
    [
      "reverse",
      {},
      ["align 0", "reverse 1", " ".repeat(8), "LF", "bold 1", "size 17", "TAKE", "LF"],
    ],
    ["raster", { supportsReverse: false }, ["align 0", "<raster>", "LF"]],
    [
      "asterisks",
      { supportsReverse: false, supportsRaster: false },
      [
        "align 0",
        "bold 1",
        "********",
        "LF",
        "size 17",
        "* TA",
        "LF",
        "size 0",
        "********",
        "LF",
        "bold 0",
      ],
    ],
  ])("typeBanner on a %s profile", async (_name, profile, start) => {
    const toks = await run((d) => typeBanner(d, ctxWith({ lineChars: 8 }, profile), "TAKEAWAY"));
    expect(toks.slice(0, start.length)).toEqual(start);
  });

  it("duplicateBanner adds a line feed, and draws Arabic right to left", async () => {
    const ctx = ctxWith({ lineChars: 8 }, { supportsReverse: false });
    expect(await run((d) => duplicateBanner(d, ctx, "COPY"))).toEqual([
      "align 0",
      "<raster>",
      "LF",
      "LF",
    ]);
    expect(await run((d) => duplicateBanner(d, ctx, "نسخة"))).toEqual(["<raster>", "LF"]);
    expect(raster.calls[1].args[2]).toEqual({ direction: "rtl" });
  });

  it("orderTypeBanner draws a band sized to the paper", async () => {
    expect(await run((d) => orderTypeBanner(d, ctxWith({ widthPx: 576 }), "DELIVERY"))).toEqual([
      "align 1",
      "LF",
      "<raster>",
      "LF",
      "align 0",
    ]);
    expect(raster.calls[0].args[2]).toEqual({ fontPx: 64, padY: 38, direction: "ltr" });
  });
});

describe("separators and finish", () => {
  it("prints full-width separators", async () => {
    const ctx = ctxWith({ lineChars: 7 });
    expect(await run((d) => solidSep(d, ctx))).toEqual(["-------", "LF"]);
    expect(await run((d) => dashedSep(d, ctx))).toEqual(["- - -", "LF"]);
  });

  it.each([
    [{ feedLines: 25 }, "1B 64 0A 1D 56 42 00"],
    [{ feedLines: 2, cutMode: "none" }, "1B 64 02"],
    [{ feedLines: -3, cutMode: "full" }, "1B 64 00 1D 56 00"],
  ])("finish with %j", (profile, expected) => {
    const doc = new Doc();
    finish(doc, ctxWith({}, profile));
    const hex = Array.from(doc.build(), (b) => b.toString(16).padStart(2, "0").toUpperCase());
    expect(hex.join(" ")).toBe(expected);
  });
});

describe("headerBlock", () => {
  const full = {
    logoUrl: "http://127.0.0.1:8090/api/files/logo.png",
    name: "Chez Nous",
    address: "1 Rue",
    phone: "0550",
    config: { showLogo: true, businessName: "Fallback", businessPhone: "999" },
  };

  it("prints logo, name, address and phone", async () => {
    const toks = await run((d) => headerBlock(d, ctxWith(full)));
    expect(toks.slice(0, 4)).toEqual(["align 1", "<raster>", "LF", "align 0"]);
    expect(textsOf(toks)).toEqual(["Chez Nous", "1 Rue", "0550"]);
  });

  it.each<[string, Partial<TicketContext>, string[]]>([
    ["hidden", { config: { hideHeader: true } }, []],
    [
      "name only, with fallbacks",
      { ...full, name: "", config: { showLogo: true, businessName: "Fallback" } },
      ["Fallback"],
    ],
    [
      "logo switched off in the invoice settings",
      { ...full, invoiceSettings: { showLogo: false } },
      ["Chez Nous", "1 Rue", "0550"],
    ],
  ])("%s", async (_name, ctx, texts) => {
    const toks = await run((d) =>
      headerBlock(d, ctxWith(ctx), { nameOnly: _name.startsWith("name only") }),
    );
    expect(toks).not.toContain("<raster>");
    expect(textsOf(toks)).toEqual(texts);
  });

  it("skips the logo without raster support", async () => {
    const toks = await run((d) => headerBlock(d, ctxWith(full, { supportsRaster: false })));
    expect(raster.calls).toEqual([]);
    expect(toks).toContain("Chez Nous");
  });

  it("sends the logo alignment around the chunk", async () => {
    const ctx = ctxWith({ ...full, config: { ...full.config, logoAlignment: "right" } });
    expect((await run((d) => headerBlock(d, ctx))).slice(0, 2)).toEqual(["align 2", "<raster>"]);
  });
});

describe("pager and QR blocks", () => {
  it("appends nothing for a blank pager", async () => {
    expect(await run((d) => pagerBlock(d, ctxWith(), "   ", false))).toEqual([]);
  });

  it("prints the pager number big", async () => {
    const toks = await run((d) => pagerBlock(d, ctxWith({ lineChars: 4 }), " 12 ", false));
    expect(toks).toEqual(expect.arrayContaining(["----", "GUEST PAGER", "#12", "size 17"]));
  });

  it("prints the caption after Ref: without raster support", async () => {
    const ctx = ctxWith({}, { supportsRaster: false });
    const toks = await run((d) =>
      qrBlock(d, ctx, { qrCodeDataUrl: "data:x", qrCaption: "K-12" }, false),
    );
    expect(toks).toContain("Ref: K-12");
    expect(raster.calls).toEqual([]);
  });

  it.each([
    [false, 576, 242, "Scan to approve"],
    [false, 384, 161, "Scan to approve"],
    [true, 576, 161, null],
  ])("QR with arabic %s at %d dots has target %d", async (arabic, widthPx, targetPx, hint) => {
    const toks = await run((d) =>
      qrBlock(d, ctxWith({ widthPx }), { qrCodeDataUrl: "data:x", qrCaption: "K-12" }, arabic),
    );
    expect(raster.calls[0]).toMatchObject({
      fn: "dataUrlToGSv0",
      args: ["data:x", widthPx, { targetPx }],
    });
    expect(toks.slice(0, 4)).toEqual(["align 1", "<raster>", "LF", "align 0"]);
    if (hint) expect(toks).toContain(hint);
  });
});

describe("wrapText", () => {
  it.each([
    ["x".repeat(25), 10, ["x".repeat(10), "x".repeat(10), "xxxxx"]],
    ["", 10, [""]],
    ["  spaced   out  ", 20, ["spaced out"]],
    ["Grilled chicken with fries", 10, ["Grilled", "chicken", "with fries"]],
    ["ab abcdefghijkl", 5, ["ab", "abcde", "fghij", "kl"]],
    ["a b", 0, ["a", "b"]],
  ])("%j in %d", (text, width, lines) => {
    expect(wrapText(text, width)).toEqual(lines);
  });
});

describe("fourCol", () => {
  const widthsOf = (line: string, splits: number[]) => {
    const cols: string[] = [];
    let at = 0;
    for (const w of splits) {
      cols.push(line.slice(at, at + w));
      at += w;
    }
    return cols;
  };

  it.each([
    [48, [21, 5, 10, 12]],
    [42, [19, 4, 8, 11]],
    [32, [15, 3, 6, 8]],
  ])("column widths on %d characters", async (lineChars, widths) => {
    const toks = await run((d) => fourCol(d, ctxWith({ lineChars }), "Pizza", 2, "4.50", "9.00"));
    const line = toks.find((t) => t.startsWith("Pizza"))!;
    expect(line).toHaveLength(lineChars);
    const [name, qty, unit, total] = widthsOf(line, widths);
    expect([name.trim(), qty.trim(), unit, total]).toEqual([
      "Pizza",
      "2",
      "4.50".padStart(widths[2]),
      "9.00".padStart(widths[3]),
    ]);
  });

  it("wraps the name and leaves the later lines' columns blank", async () => {
    const ctx = ctxWith({ lineChars: 32 });
    const toks = await run((d) =>
      fourCol(d, ctx, "Grilled chicken with extra fries", 1, "1.00", "1.00"),
    );
    const lines = toks.filter((t) => t.length === 32);
    expect(lines).toEqual([
      "Grilled chicken 1   1.00    1.00",
      "with extra" + " ".repeat(22),
      "fries" + " ".repeat(27),
    ]);
  });

  it("omits prices when an options record does not ask for them", async () => {
    const toks = await run((d) => fourCol(d, ctxWith(), "Pizza", "12345678", "4.50", "9.00", {}));
    expect(toks).toContain("Pizza".padEnd(41) + "1234567");
  });

  it("indents the first line by the given spaces", async () => {
    const toks = await run((d) =>
      fourCol(d, ctxWith({ lineChars: 48 }), "Extra cheese", 1, "", "", {
        prices: true,
        indent: 1,
      }),
    );
    expect(toks.find((t) => t.includes("Extra"))!.startsWith(" Extra cheese")).toBe(true);
  });

  it("prints a big line at normal size when the name column would vanish", async () => {
    const toks = await run((d) =>
      fourCol(d, ctxWith({ lineChars: 32 }), "Tea", 1, "1.00", "1.00", { prices: true, big: true }),
    );
    expect(toks).not.toContain("size 17");
    expect(toks.find((t) => t.startsWith("Tea"))).toHaveLength(32);
    const wide = await run((d) =>
      fourCol(d, ctxWith({ lineChars: 48 }), "Tea", 1, "1.00", "1.00", { prices: true, big: true }),
    );
    expect(wide).toContain("size 17");
    expect(wide.find((t) => t.startsWith("Tea"))).toHaveLength(24);
  });

  it("keeps guest control characters out of the columns", async () => {
    const toks = await run((d) =>
      fourCol(d, ctxWith({ lineChars: 32 }), "Bob\x1bp\x00", 1, "1.00", "1.00"),
    );
    expect(toks.find((t) => t.startsWith("Bobp"))).toHaveLength(32);
  });
});

describe("money and num", () => {
  it.each([
    [12.5, "12.50 DA"],
    [undefined, "0.00 DA"],
    [NaN, "0.00 DA"],
    ["7", "7.00 DA"],
    ["abc", "0.00 DA"],
  ])("money(%j)", (value, text) => {
    expect(money(ctxWith(), value)).toBe(text);
  });

  it.each([
    [undefined, ""],
    [null, ""],
    [3, "3.00"],
    ["x", "0.00"],
  ])("num(%j)", (value, text) => {
    expect(num(value)).toBe(text);
  });

  it("padCenter cuts and splits the rest", () => {
    expect(padCenter("ab", 5)).toBe(" ab  ");
    expect(padCenter("abcdef", 3)).toBe("abc");
  });
});

describe("AR_RECEIPT_COLS", () => {
  it("draws the header bold and the row's item and total bold", async () => {
    await AR_RECEIPT_COLS.header(576);
    await AR_RECEIPT_COLS.row(576, "شاورما", 2, "4.50", "9.00");
    const [header, row] = raster.calls;
    expect(header.args[2]).toEqual({ fontPx: 22 });
    expect((header.args[0] as Array<{ bold: boolean }>).every((c) => c.bold)).toBe(true);
    expect(row.args[2]).toEqual({ fontPx: 24 });
    expect(row.args[0]).toEqual([
      { text: "شاورما", x: 0.99, align: "right", maxW: 0.38, bold: true },
      { text: "2", x: 0.54, align: "center", maxW: 0.12, bold: false },
      { text: "4.50", x: 0.36, align: "center", maxW: 0.24, bold: false },
      { text: "9.00", x: 0.01, align: "left", maxW: 0.24, bold: true },
    ]);
  });
});
