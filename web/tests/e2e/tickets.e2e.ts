import path from "node:path";
import { fileURLToPath } from "node:url";
import { PDFDict, PDFDocument, PDFName } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { bundledPageSuite, bundleEntryPage } from "./bundledPage";

// The PDF renderer and the image tickets, bundled for Chromium 102 the way the pages are, run in
// a page that lacks the built-ins above 102 and, like the host's web view, cannot fetch() its
// own origin: fonts must come from the bundle, never by address.
const printingDir = fileURLToPath(new URL("../../printing", import.meta.url));
const webDir = fileURLToPath(new URL("../..", import.meta.url));

async function bundleTicketPage(dir: string): Promise<string> {
  const entry = `
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import * as pdfs from ${JSON.stringify(path.join(printingDir, "pdfDocuments"))};
import * as fonts from ${JSON.stringify(path.join(printingDir, "ticketFonts"))};
import { ArabicReceiptTicket } from ${JSON.stringify(path.join(printingDir, "ArabicReceiptTicket"))};
async function toBytes(blob) { return Array.from(new Uint8Array(await blob.arrayBuffer())); }
function mountArabic(order, settings) {
  const host = document.createElement("div");
  document.body.appendChild(host);
  flushSync(() => createRoot(host).render(createElement(ArabicReceiptTicket, { order, settings })));
  return host;
}
window.tickets = { pdfs, fonts, toBytes, mountArabic };
`;
  return bundleEntryPage(dir, entry, { jsx: true });
}

declare global {
  interface Window {
    tickets: {
      pdfs: typeof import("../../printing/pdfDocuments");
      fonts: typeof import("../../printing/ticketFonts");
      toBytes: (blob: Blob) => Promise<number[]>;
      mountArabic: (order: unknown, settings: unknown) => HTMLElement;
    };
  }
}

const bundled = bundledPageSuite(
  {
    // Inside web/ so that the entry resolves react from the pages' own packages.
    folderPrefix: path.join(webDir, "node_modules", ".quenzo-tickets-"),
    bundle: bundleTicketPage,
    global: "tickets",
    prepare: (page) =>
      page.addInitScript(() => {
        const own = location.origin;
        const original = window.fetch.bind(window);
        window.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
          const url = new URL(input instanceof Request ? input.url : String(input), location.href);
          if (url.origin === own)
            return Promise.reject(new TypeError("own scheme cannot be fetched"));
          return original(input, init);
        };
      }),
  },
  120_000,
);

const arabicOrder = {
  id: "abc123",
  orderNumber: "261215#0009",
  orderType: "takeaway",
  items: [{ name: "شاي بالنعناع", quantity: 2, basePrice: 1.5, totalPrice: 3 }],
  subtotal: 3,
  total: 3,
  customer: null,
  customerName: "",
  timestamp: "2026-12-15T12:00:00Z",
};

describe("tickets in Chromium 102", () => {
  it("renders an Arabic receipt PDF on 80 mm paper with the embedded Arabic face", async () => {
    const bytes = await bundled.page.evaluate(async (order) => {
      const { pdfs, toBytes } = window.tickets;
      const blob = await pdfs.generateDocumentPDFBlob(order, "receipt", { name: "مطعم" }, "Ana", {
        customerBalanceResolved: true,
      });
      return toBytes(blob);
    }, arabicOrder);
    const pdf = await PDFDocument.load(new Uint8Array(bytes));
    expect(pdf.getPages()[0].getSize().width).toBe(226);
    const fontNames: string[] = [];
    for (const [, object] of pdf.context.enumerateIndirectObjects()) {
      if (object instanceof PDFDict && object.get(PDFName.of("Type")) === PDFName.of("Font")) {
        fontNames.push(String(object.get(PDFName.of("BaseFont"))));
      }
    }
    expect(fontNames.some((n) => n.includes("NotoSansArabic"))).toBe(true);
    expect(bundled.problems).toEqual([]);
  });

  it("builds the capture's font CSS from data URLs and lays the ticket out in those faces", async () => {
    const result = await bundled.page.evaluate(async (order) => {
      const { fonts, mountArabic } = window.tickets;
      const css = await fonts.getTicketFontEmbedCSS();
      await fonts.ensureTicketFonts();
      const host = mountArabic(order, { name: "مطعم", currencySymbol: "", invoiceSettings: {} });
      const ticket = host.querySelector<HTMLElement>("#arabic-thermal-ticket")!;
      const cell = ticket.querySelector("td")!;
      return {
        faces: (css.match(/@font-face/g) ?? []).length,
        byAddress: /url\((?!data:)/.test(css),
        arabicLoaded: document.fonts.check("700 24px 'Noto Sans Arabic'", "م"),
        latinLoaded: document.fonts.check("400 24px 'Inter'", "A"),
        direction: getComputedStyle(ticket).direction,
        cellBidi: getComputedStyle(cell).unicodeBidi,
        cellSpacing: getComputedStyle(cell).letterSpacing,
      };
    }, arabicOrder);
    expect(result).toEqual({
      faces: 6,
      byAddress: false,
      arabicLoaded: true,
      latinLoaded: true,
      direction: "rtl",
      cellBidi: "plaintext",
      // Chromium reports a zero letter spacing as "normal".
      cellSpacing: "normal",
    });
    expect(bundled.problems).toEqual([]);
  });
});
