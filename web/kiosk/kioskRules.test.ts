import jsQR from "jsqr";
import { PNG } from "pngjs";
import { describe, expect, it } from "vitest";
import { buildKioskApprovalRef, parseKioskApprovalRef } from "./approvalRef";
import { getTranslator } from "../i18n/translation";
import { attractSlides, slideText } from "./attractSlides";
import { gridColumns, gridGap, linePrice, nextWindow, offeredSupplements } from "./kioskLayout";
import { fitPercent } from "./kioskParts";
import { generateQrPngDataUrl } from "./qrPng";

describe("the approval reference", () => {
  it.each([
    ["  kiosk: ab12  ", "ab12"],
    ["KIOSK:abc123def456ghi", "abc123def456ghi"],
    ["KIOSK:", null],
    ["KIOSK:   ", null],
    ["ORDER:ab12", null],
    ["", null],
    [null, null],
  ])("%j reads as %j", (text, ref) => {
    expect(parseKioskApprovalRef(text)).toBe(ref);
  });

  it("round-trips a record id", () => {
    expect(parseKioskApprovalRef(buildKioskApprovalRef("r1"))).toBe("r1");
  });
});

describe("the ticket's QR code", () => {
  it("draws a 15-character id as version 2 at 8 pixels a module with a quiet zone of 4", async () => {
    const url = await generateQrPngDataUrl(buildKioskApprovalRef("abcdefghij12345"));
    const png = PNG.sync.read(Buffer.from(url!.split(",")[1], "base64"));
    expect([png.width, png.height]).toEqual([264, 264]);
    const decoded = jsQR(new Uint8ClampedArray(png.data), png.width, png.height);
    expect(decoded?.data).toBe("KIOSK:abcdefghij12345");
    // The quiet zone is white: the first dark pixel sits 32 pixels in.
    const dark = (x: number, y: number) => png.data[(y * png.width + x) * 4] < 128;
    expect([dark(31, 32), dark(32, 32)]).toEqual([false, true]);
  });

  it("answers null for an empty text", async () => {
    expect(await generateQrPngDataUrl("")).toBeNull();
  });
});

describe("the menu grid and the product dialog's price", () => {
  it.each([
    [1, 2],
    [0, 3],
    [9, 6],
    ["x", 3],
    [3.6, 4],
  ])("itemsPerRow %j gives %i columns", (n, cols) => expect(gridColumns(n)).toBe(cols));

  it.each([
    [0, 24],
    [100, 64],
    [12, 12],
    [-3, 24],
  ])("gridGap %j gives %i px", (n, px) => expect(gridGap(n)).toBe(px));

  it("renders 130 products as 48, 96, then 130", () => {
    const windows = [48];
    while (windows[windows.length - 1] < 130) windows.push(nextWindow(windows.at(-1)!, 130));
    expect(windows).toEqual([48, 96, 130]);
  });

  it("prices 2.5 kg at 4.00 with a 1.00 supplement at 11.00, a counted line by quantity", () => {
    expect(linePrice(4, 1, 1, 2.5)).toBe(11);
    expect(linePrice(4, 1, 3, null)).toBe(15);
  });

  it("offers the named supplements, then the product's add-ons, an add-on winning by id", () => {
    const catalogue = [
      { id: "s1", name: "Cheese", price: 1 },
      { id: "s2", name: "Egg", price: 2 },
      { id: "s3", name: "Ham", price: 3 },
    ];
    const product = {
      supplementIds: ["s1", "s2"],
      addons: [
        { id: "s2", name: "Big egg", price: 2.5 },
        { id: "a1", name: "Sauce", price: 0.5 },
      ],
    };
    expect(offeredSupplements(catalogue, product).map((s) => [s.id, s.name])).toEqual([
      ["s1", "Cheese"],
      ["s2", "Big egg"],
      ["a1", "Sauce"],
    ]);
    expect(offeredSupplements(catalogue, { supplementIds: [] })).toEqual([]);
  });

  it("shrinks text to fit, never below 55 %", () => {
    expect(fitPercent(100, 80)).toBeNull();
    expect(fitPercent(100, 200)).toBe("55%");
    expect(fitPercent(100, 125)).toBe("78.4%");
    expect(fitPercent(0, 125)).toBeNull();
  });
});

describe("attract slides", () => {
  const slide = { id: "1", imageUrl: "", taglines: { en: "Hello" } };
  it("falls back to the English tagline and the default picture", () => {
    expect(
      attractSlides({ attractMode: { showLogo: true, interval: 10, slides: [slide] } }, "fr"),
    ).toEqual([{ image: "/kiosk-attract-bg.jpg", title: "Hello", subtitle: "" }]);
  });

  it.each([
    ["en", "", "Welcome!"],
    ["fr", "", "Bienvenue !"],
    ["ar", "", "أهلًا وسهلًا!"],
    ["es", "", "¡Bienvenido!"],
    ["cn", "", "欢迎光临！"],
    ["ar", "Hello", "Hello"],
    ["fr", "kiosk.attract_title_2", "Rafraîchissez votre journée"],
  ])(
    "in %s, with the welcome text %j, the first of two banners reads %j and the second nothing",
    (language, welcomeText, title) => {
      const slides = attractSlides(
        {
          attractMode: { showLogo: true, interval: 10, slides: [] },
          promoBanners: ["/a", "/b"],
          welcomeText,
        },
        language,
      );
      const t = getTranslator(language);
      expect(slides.map((s) => [s.image, slideText(s.title, t)])).toEqual([
        ["/a", title],
        ["/b", ""],
      ]);
    },
  );

  it("shows the three built-in slides when nothing is configured", () => {
    expect(attractSlides(undefined, "en").map((s) => s.title)).toEqual([
      "kiosk.attract_title_1",
      "kiosk.attract_title_2",
      "kiosk.attract_title_3",
    ]);
  });
});
