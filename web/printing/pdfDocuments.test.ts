import { PDFDict, PDFDocument, PDFName } from "pdf-lib";
import { beforeEach, describe, expect, it } from "vitest";
import { useSettingsStore } from "../settings/useSettingsStore";
import { estimateRollHeight, type DocumentData } from "./documentLayout";
import { generateDocumentPDFBlob, generateKitchenPDFBlob } from "./pdfDocuments";
import { normalizePrintConfigs } from "./printConfig";

const item = (name: string) => ({ name, quantity: 1, basePrice: 2, totalPrice: 2 });

const order = (over: Record<string, unknown> = {}) => ({
  id: "abc123",
  orderNumber: "261215#0001",
  orderType: "dine-in",
  items: [item("Tea"), item("Cake")],
  subtotal: 4,
  tax: 0,
  total: 4,
  timestamp: new Date("2026-12-15T12:00:00Z"),
  ...over,
});

function setPaper(kind: "receipt" | "kitchen", printerType: string) {
  const configs = normalizePrintConfigs({ [kind]: { printerType } });
  useSettingsStore.setState({ printConfigs: configs });
}

async function pages(blob: Blob) {
  const pdf = await PDFDocument.load(new Uint8Array(await blob.arrayBuffer()));
  return { pdf, sizes: pdf.getPages().map((p) => p.getSize()) };
}

function fontNames(pdf: PDFDocument): string[] {
  const names: string[] = [];
  for (const [, object] of pdf.context.enumerateIndirectObjects()) {
    if (object instanceof PDFDict && object.get(PDFName.of("Type")) === PDFName.of("Font")) {
      names.push(String(object.get(PDFName.of("BaseFont"))));
    }
  }
  return names;
}

beforeEach(() => {
  useSettingsStore.setState({ printConfigs: normalizePrintConfigs({}) });
});

describe("PDF page sizes", () => {
  it("prints an invoice on A4 whatever the receipt paper", async () => {
    setPaper("receipt", "58mm");
    const { sizes } = await pages(
      await generateDocumentPDFBlob(order(), "invoice", {}, "Ana", {
        customerBalanceResolved: true,
      }),
    );
    expect(sizes[0].width).toBeCloseTo(595.28, 1);
    expect(sizes[0].height).toBeCloseTo(841.89, 1);
  });

  it.each([
    ["80mm", 226],
    ["58mm", 164],
  ])("prints a %s receipt %d points wide and at least 300 high", async (paper, width) => {
    setPaper("receipt", paper);
    const { sizes } = await pages(
      await generateDocumentPDFBlob(order(), "receipt", {}, "Ana", {
        customerBalanceResolved: true,
      }),
    );
    expect(sizes[0].width).toBe(width);
    expect(sizes[0].height).toBeGreaterThanOrEqual(300);
  });

  it("prints a kitchen ticket on the kitchen paper", async () => {
    setPaper("kitchen", "58mm");
    const { sizes } = await pages(
      await generateKitchenPDFBlob(order(), "Ana", { businessName: "Station: Grill" }),
    );
    expect(sizes[0].width).toBe(164);
  });
});

describe("roll height estimate", () => {
  const config = normalizePrintConfigs({}).receipt;
  const data = (items: number, over: Partial<DocumentData> = {}): DocumentData => ({
    ...order(),
    items: Array.from({ length: items }, (_, i) => item(`Item ${i}`)),
    ...over,
  });
  const e = 1.5 * config.baseFontSize;

  it("never goes below 300 points", () => {
    const tiny = { ...config, baseFontSize: 1, margins: { top: 0, right: 0, bottom: 0, left: 0 } };
    expect(estimateRollHeight(tiny, "receipt", data(2), {})).toBe(300);
    expect(estimateRollHeight(config, "receipt", data(2), {})).toBeGreaterThan(300);
  });

  it("grows by about e + 4 points per item", () => {
    const h20 = estimateRollHeight(config, "receipt", data(20), {});
    const h40 = estimateRollHeight(config, "receipt", data(40), {});
    // The last 5 % pad scales with the sum.
    expect((h40 - h20) / 20).toBeCloseTo((e + 4) * 1.05, 5);
  });

  it("wraps names at 15 characters on 58 mm and 25 on 80 mm", () => {
    const name = "x".repeat(20);
    const long = (printerType: string) =>
      estimateRollHeight(
        { ...config, printerType },
        "receipt",
        data(0, { items: Array(30).fill(item(name)) }),
        {},
      ) -
      estimateRollHeight(
        { ...config, printerType },
        "receipt",
        data(0, { items: Array(30).fill(item("x")) }),
        {},
      );
    expect(long("80mm")).toBe(0);
    expect(long("58mm")).toBeCloseTo(30 * e * 1.05, 5);
  });

  it("counts totals only when they print", () => {
    const kitchen = normalizePrintConfigs({}).kitchen;
    const big = data(30, { paymentMethod: "cash", discount: 1 });
    const withPrices = estimateRollHeight(kitchen, "kitchen", big, {
      printKitchenTicketWithPrices: true,
    });
    const without = estimateRollHeight(kitchen, "kitchen", big, {});
    expect(withPrices).toBeGreaterThan(without);
  });
});

describe("Arabic in PDFs", () => {
  it("draws Arabic text with the embedded Noto Sans Arabic and Latin with the page font", async () => {
    const blob = await generateDocumentPDFBlob(
      order({ items: [item("شاي بالنعناع"), item("Cake")], customerName: "" }),
      "receipt",
      { name: "مطعم الواحة", currencySymbol: "DA" },
      "Ana",
      { customerBalanceResolved: true },
    );
    const names = fontNames((await pages(blob)).pdf);
    expect(names.some((n) => /\+NotoSansArabic/.test(n))).toBe(true);
    expect(names).toContain("/Courier-Bold");
  });

  it("embeds no Arabic face for Latin-only tickets", async () => {
    const blob = await generateDocumentPDFBlob(
      order(),
      "receipt",
      { currencySymbol: "DA" },
      "Ana",
      {
        customerBalanceResolved: true,
      },
    );
    expect(fontNames((await pages(blob)).pdf).some((n) => n.includes("Noto"))).toBe(false);
  });
});
