import path from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";
import { PDFArray, PDFDocument, PDFName, PDFRawStream, type PDFPage } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { bundledPageSuite, bundleEntryPage } from "./bundledPage";
import { catchPrintDialog } from "./pageGuard";

// The report, closure and coupon tickets bundled for Chromium 102 the way the pages are. Printed
// PDFs are caught where the browser print would load them (URL.createObjectURL), so each test
// reads exactly the document that would have gone to paper; the print dialog is stood in.
const printingDir = fileURLToPath(new URL("../../printing", import.meta.url));
const webDir = fileURLToPath(new URL("../..", import.meta.url));
const at = (file: string) => JSON.stringify(path.join(printingDir, file));

async function bundleReportPage(dir: string): Promise<string> {
  const entry = `
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import * as tickets from ${at("reportTickets")};
import * as paged from ${at("pagedTicketPdf")};
import * as z from ${at("zReport")};
import { ZReportTicket } from ${at("ZReportTicket")};
import { ReportThermalTicket } from ${at("ReportThermalTicket")};
import { CouponThermalTicket } from ${at("CouponThermalTicket")};
import { useSettingsStore } from ${JSON.stringify(path.join(webDir, "settings/useSettingsStore"))};
import { useUserStore } from ${JSON.stringify(path.join(webDir, "shell/access/userStore"))};
import { getTranslator, loadAllLanguages } from ${JSON.stringify(path.join(webDir, "i18n/translation"))};
const components = { ZReportTicket, ReportThermalTicket, CouponThermalTicket };
function mount(name, props) {
  const host = document.createElement("div");
  document.body.appendChild(host);
  flushSync(() => createRoot(host).render(createElement(components[name], { t: getTranslator(props.language || "en"), ...props })));
  return host;
}
// A block of the given height with no children: the slicer can only cut it at the limit.
function Tall({ blocks }) {
  return createElement("div", { id: "tall-ticket", style: { width: 300, background: "#fff" } },
    blocks.map((h, i) => createElement("div", { key: i, style: { height: h, boxSizing: "border-box", borderTop: "1px solid #000" } })));
}
const printed = [];
URL.createObjectURL = (blob) => { printed.push(blob); return "about:blank"; };
async function toBytes(blob) { return Array.from(new Uint8Array(await blob.arrayBuffer())); }
async function takePrinted() {
  const all = await Promise.all(printed.splice(0).map(toBytes));
  return all;
}
// The tickets are drawn in every language: the page is ready once their texts are in.
void loadAllLanguages().then(() => {
  window.reports = { tickets, paged, z, mount, Tall, createElement, useSettingsStore, useUserStore, takePrinted, toBytes };
});
`;
  return bundleEntryPage(dir, entry, { jsx: true });
}

type Props = Record<string, unknown>;
declare global {
  interface Window {
    reports: {
      tickets: typeof import("../../printing/reportTickets");
      paged: typeof import("../../printing/pagedTicketPdf");
      z: typeof import("../../printing/zReport");
      mount: (component: string, props: Props) => HTMLElement;
      Tall: (props: { blocks: number[] }) => unknown;
      createElement: typeof import("react").createElement;
      useSettingsStore: typeof import("../../settings/useSettingsStore").useSettingsStore;
      useUserStore: typeof import("../../shell/access/userStore").useUserStore;
      takePrinted: () => Promise<number[][]>;
      toBytes: (blob: Blob) => Promise<number[]>;
    };
  }
}

const bundled = bundledPageSuite(
  {
    // Inside web/ so that the entry resolves react from the pages' own packages.
    folderPrefix: path.join(webDir, "node_modules", ".quenzo-report-tickets-"),
    bundle: bundleReportPage,
    global: "reports",
    prepare: catchPrintDialog,
  },
  120_000,
);

const settings = { name: "Tarvellin", currencySymbol: "DA", globalFontScale: 1.5 };

const zData = {
  type: "Z",
  reportNumber: "shift0123456789",
  startTime: "2026-12-15T08:00:00",
  endTime: "2026-12-15T22:30:00",
  cashierName: "Nour",
  financials: { grossSales: 1200, discounts: 50, refunds: 20, tax: 30, netSales: 1130 },
  payments: { cash: 700, card: 400, other: 30 },
  pending: {
    collectedSales: 1130,
    pendingAmount: 85,
    paidOrders: 41,
    partialOrders: 2,
    partialRemaining: 35,
    pendingOrders: 3,
    outstandingCredit: 120,
  },
  categories: [
    { name: "Pizzas", value: 800 },
    { name: "Drinks", value: 330 },
  ],
  cashDrawer: {
    openingBalance: 100,
    cashIn: 50,
    cashOut: 25,
    expectedCash: 825,
    actualCash: 820,
    difference: -5,
  },
  stats: { totalOrders: 46, canceledOrders: 1, averageTicket: 24.57 },
};

/** The Z ticket's rows as label → value, read from the mounted ticket. */
function zRows(data: unknown, may: string[]) {
  return bundled.page.evaluate(
    ({ data, settings, may }) => {
      const { mount, z } = window.reports;
      const masked = z.maskZReport(data as never, (id) => may.includes(id));
      const host = mount("ZReportTicket", { data: masked, settings, language: "en" });
      const rows: Record<string, string> = {};
      for (const row of host.querySelectorAll<HTMLElement>("#zreport-thermal-ticket > div")) {
        const spans = row.querySelectorAll(":scope > span");
        if (spans.length === 2) rows[spans[0].textContent ?? ""] = spans[1].textContent ?? "";
      }
      const text = host.textContent ?? "";
      host.remove();
      return { rows, text };
    },
    { data, settings, may },
  );
}

const ALL_Z_RIGHTS = [
  "reports.z_report.gross_sales",
  "reports.z_report.net_sales",
  "reports.z_report.taxes",
  "reports.z_report.discounts",
  "reports.z_report.refunds",
  "reports.z_report.payment_methods",
  "reports.z_report.order_stats",
  "reports.z_report.sales_summary",
  "reports.z_report.product_metrics",
];

/** Decoded content streams of a page: where the page number's text is drawn. */
function pageContent(pdf: PDFDocument, pdfPage: PDFPage): string {
  const contents = pdfPage.node.Contents();
  const streams =
    contents instanceof PDFArray
      ? contents.asArray().map((ref) => pdf.context.lookup(ref))
      : [contents];
  return streams
    .filter((stream): stream is PDFRawStream => stream instanceof PDFRawStream)
    .map((stream) => {
      const bytes = stream.getContents();
      const packed = stream.dict.get(PDFName.of("Filter")) !== undefined;
      return Buffer.from(packed ? inflateSync(bytes) : bytes).toString("latin1");
    })
    .join("\n");
}

/** The page label as pdf-lib writes Helvetica text: the WinAnsi bytes in hex. */
const drawnText = (text: string) =>
  `<${Buffer.from(text, "latin1").toString("hex").toUpperCase()}>`;

/** Pixel widths of the pictures a PDF holds. */
function imageWidths(pdf: PDFDocument): number[] {
  const widths: number[] = [];
  for (const [, object] of pdf.context.enumerateIndirectObjects()) {
    if (
      object instanceof PDFRawStream &&
      object.dict.get(PDFName.of("Subtype")) === PDFName.of("Image")
    ) {
      widths.push(Number(String(object.dict.get(PDFName.of("Width")))));
    }
  }
  return widths;
}

describe("Z ticket", () => {
  it("masks payments, drawer, total payments and difference for a cashier without payment rights", async () => {
    const { rows, text } = await zRows(
      zData,
      ALL_Z_RIGHTS.filter((r) => r !== "reports.z_report.payment_methods"),
    );
    const MASK = "\u2022\u2022\u2022\u2022";
    for (const label of [
      "Cash",
      "Card",
      "Other",
      "Total Payments",
      "Opening Balance",
      "Cash Sales",
      "Cash In",
      "Cash Out",
      "Expected Cash",
      "Actual Cash",
      "Difference",
    ]) {
      expect(rows[label], label).toBe(MASK);
    }
    expect(rows).toMatchObject({
      "Gross Sales": "1200.00 DA",
      Discounts: "-50.00 DA",
      "Net Sales": "1130.00 DA",
      "Collected Sales": "1130.00 DA",
      "Pending Sales": "85.00 DA",
      "Paid Orders": "41",
      "Partially Paid": "2",
      "Remaining (Partial)": "35.00 DA",
      "Outstanding Customer Credit": "120.00 DA",
      Pizzas: "800.00 DA",
      "Total Orders": "46",
      "Average Ticket": "24.57 DA",
      Opened: "15/12/26 08:00",
      Printed: "15/12/26 22:30",
      User: "Nour",
    });
    expect(text).toContain("Z REPORT #shift012");
    expect(text).toContain("Pending amounts are excluded from collected cash totals.");
    expect(bundled.problems).toEqual([]);
  });

  it("prints the drawer's count and difference only once cash was counted", async () => {
    const counted = await zRows(zData, ALL_Z_RIGHTS);
    expect(counted.rows).toMatchObject({
      "Total Payments": "1130.00 DA",
      "Actual Cash": "820.00 DA",
      Difference: "-5.00 DA",
      "Cash Out": "-25.00 DA",
      "Cash Sales": "+700.00 DA",
    });
    const { actualCash: _a, difference: _d, ...uncounted } = zData.cashDrawer;
    const { rows, text } = await zRows(
      { ...zData, type: "X", cashDrawer: uncounted },
      ALL_Z_RIGHTS,
    );
    expect(rows).not.toHaveProperty("Actual Cash");
    expect(rows).not.toHaveProperty("Difference");
    expect(rows["Expected Cash"]).toBe("825.00 DA");
    expect(text).toContain("X REPORT");
    expect(bundled.problems).toEqual([]);
  });

  it("draws 384 px for 58 mm paper and 540 px for wider paper, on 400 pt pages either way", async () => {
    const widths: Record<number, { page: number; image: number[] }> = {};
    for (const printerWidthPx of [384, 576]) {
      const [bytes] = await bundled.page.evaluate(
        async ({ data, settings, printerWidthPx }) => {
          const { tickets, useSettingsStore, takePrinted } = window.reports;
          useSettingsStore.setState({ printerWidthPx });
          await tickets.printZReportTicket(data as never, settings, "", true);
          return takePrinted();
        },
        { data: zData, settings, printerWidthPx },
      );
      const pdf = await PDFDocument.load(new Uint8Array(bytes));
      widths[printerWidthPx] = {
        page: pdf.getPage(0).getWidth(),
        image: imageWidths(pdf),
      };
    }
    // Captured at pixel ratio 2.
    expect(widths[384].page).toBe(400);
    expect(widths[576].page).toBe(400);
    expect(new Set(widths[384].image)).toEqual(new Set([768]));
    expect(new Set(widths[576].image)).toEqual(new Set([1080]));
    expect(bundled.problems).toEqual([]);
  });

  it("falls back to the standard PDF ticket when the picture cannot be captured", async () => {
    const before = bundled.problems.length;
    const [bytes] = await bundled.page.evaluate(
      async ({ data, settings }) => {
        const { tickets, takePrinted } = window.reports;
        const original = HTMLCanvasElement.prototype.toDataURL;
        HTMLCanvasElement.prototype.toDataURL = () => {
          throw new DOMException("Tainted canvases may not be exported.", "SecurityError");
        };
        try {
          await tickets.printZReportTicket(data as never, settings, "", true);
        } finally {
          HTMLCanvasElement.prototype.toDataURL = original;
        }
        return takePrinted();
      },
      { data: zData, settings },
    );
    const pdf = await PDFDocument.load(new Uint8Array(bytes));
    // The roll ticket of the document renderer, not a 400 pt picture page.
    expect(pdf.getPageCount()).toBe(1);
    expect(pdf.getPage(0).getWidth()).toBe(226);
    expect(imageWidths(pdf)).toEqual([]);
    expect(bundled.problems.slice(before)).toEqual([
      expect.stringContaining("[Printer] Z report raster failed, falling back to legacy PDF:"),
    ]);
    bundled.problems.splice(before);
  });
});

describe("paged report PDF", () => {
  it("cuts at block boundaries, numbers the pages and cuts a single tall block at the limit", async () => {
    // 400 pt pages of a 300 px ticket: 4/3 pt per px, so a page holds at most 1050 px.
    const runs = await bundled.page.evaluate(async () => {
      const { paged, Tall, createElement, toBytes } = window.reports;
      const make = async (blocks: number[]) =>
        toBytes(
          await paged.renderTicketToPagedPdf(
            createElement(Tall as never, { blocks }),
            "#tall-ticket",
            300,
            400,
          ),
        );
      return { blocks: await make([600, 600, 300]), single: await make([1500]) };
    });
    const blocks = await PDFDocument.load(new Uint8Array(runs.blocks));
    expect(blocks.getPages().map((p) => [p.getWidth(), Math.round(p.getHeight())])).toEqual([
      [400, 600 * (4 / 3) + 28],
      [400, 900 * (4 / 3) + 28],
    ]);
    expect(pageContent(blocks, blocks.getPage(0))).toContain(drawnText("1 / 2"));
    expect(pageContent(blocks, blocks.getPage(1))).toContain(drawnText("2 / 2"));

    const single = await PDFDocument.load(new Uint8Array(runs.single));
    expect(single.getPages().map((p) => Math.round(p.getHeight()))).toEqual([
      1400 + 28,
      450 * (4 / 3) + 28,
    ]);
    expect(bundled.problems).toEqual([]);
  });
});

describe("report and coupon tickets", () => {
  it("shows a row's total with its quantity and unit price, right to left in Arabic", async () => {
    const result = await bundled.page.evaluate(
      ({ settings }) => {
        const { mount } = window.reports;
        const order = {
          orderNumber: "Z-REPORT",
          orderType: "Sales Report",
          items: [
            { name: "--- TOP ITEMS ---", quantity: 1 },
            { name: "Pizza", quantity: 3, basePrice: 4.1667, totalPrice: 12.5 },
            { name: "Net Sales", quantity: 1, totalPrice: null, note: "\u2022\u2022\u2022\u2022" },
          ],
        };
        const read = (language: string) => {
          const host = mount("ReportThermalTicket", { order, settings, language });
          const ticket = host.querySelector<HTMLElement>("#report-thermal-ticket")!;
          const out = { text: ticket.innerText, direction: getComputedStyle(ticket).direction };
          host.remove();
          return out;
        };
        return { en: read("en"), ar: read("ar") };
      },
      { settings },
    );
    expect(result.en.direction).toBe("ltr");
    expect(result.en.text).toContain("SALES REPORT");
    expect(result.en.text).toContain("TOP ITEMS");
    expect(result.en.text).toMatch(/Pizza\s*12\.50 DA\s*3 × 4\.17 DA/);
    expect(result.en.text).toMatch(/Net Sales\s*••••/);
    expect(result.ar.direction).toBe("rtl");
    expect(result.ar.text).toContain("نهاية التقرير");
    expect(bundled.problems).toEqual([]);
  });

  it("prints a fixed coupon as its amount off, one page 400 pt wide", async () => {
    const result = await bundled.page.evaluate(
      async ({ settings }) => {
        const { mount, tickets, useSettingsStore, takePrinted } = window.reports;
        const promotion = {
          id: "promo123",
          name: "Winter treat",
          type: "coupon",
          config: { couponCode: "winter5", discount_type: "fixed", value: 5 },
          rules: { endDate: "2027-01-31", minOrderAmount: 20 },
        };
        const host = mount("CouponThermalTicket", { promotion, settings });
        const text = host.querySelector<HTMLElement>("#coupon-thermal-ticket")!.innerText;
        host.remove();
        useSettingsStore.setState({ currencySymbol: "DA" });
        const answer = await tickets.printCouponTicket(promotion as never, "");
        return { text, answer, printed: await takePrinted() };
      },
      { settings },
    );
    expect(result.text).toContain("5.00 DA OFF");
    expect(result.text).toContain("WINTER5");
    expect(result.text).toContain("Valid Until: 31/01/2027");
    expect(result.text).toContain("Min. Order: 20.00 DA");
    expect(result.answer).toEqual({ ok: false, path: "iframe", reason: "unconfirmed" });
    const pdf = await PDFDocument.load(new Uint8Array(result.printed[0]));
    expect(pdf.getPageCount()).toBe(1);
    expect(pdf.getPage(0).getWidth()).toBe(400);
    expect(bundled.problems).toEqual([]);
  });
});
