import { describe, expect, it } from "vitest";
import {
  DEFAULT_PRINT_CONFIG,
  normalizeConfig,
  normalizePrintConfig,
  normalizePrintConfigs,
  PRINT_KINDS,
  sharedPrintConfig,
} from "./printConfig";

describe("normalizePrintConfigs", () => {
  it("gives the defaults with the forced values when nothing is stored", () => {
    for (const stored of [undefined, null, "garbage", []]) {
      const configs = normalizePrintConfigs(stored);
      expect(Object.keys(configs)).toEqual([
        "receipt",
        "invoice",
        "kitchen",
        "zreport",
        "statement",
      ]);
      expect(configs.receipt).toEqual({
        ...DEFAULT_PRINT_CONFIG,
        businessName: "Rivi RUR - Receipt",
      });
      expect(configs.invoice.printerType).toBe("A4");
      expect(configs.kitchen.showTaxSplit).toBe(false);
      expect(configs.zreport.baseFontSize).toBe(12);
      expect(configs.statement).toMatchObject({
        businessName: "Account Statement",
        printerType: "80mm",
        baseFontSize: 12,
        showFooter: true,
        showRunningBalance: true,
        showPeriod: true,
        rowSpacing: 0,
      });
    }
  });

  it("lets forced values win and stored values override the base, the report switches included", () => {
    const configs = normalizePrintConfigs({
      receipt: { businessName: "Chez Nous", printerType: "58mm", extra: "kept" },
      zreport: { baseFontSize: 10, showStatistics: false },
      statement: { printerType: "A4", rowSpacing: 4 },
    });
    expect(configs.receipt).toMatchObject({
      businessName: "Rivi RUR - Receipt",
      printerType: "58mm",
      extra: "kept",
    });
    expect(configs.zreport).toMatchObject({
      baseFontSize: 10,
      showStatistics: false,
      showFinancialSummary: true,
    });
    // A4 statements go to the PDF statement, so the stored paper must reach the printer.
    expect(configs.statement).toMatchObject({ printerType: "A4", rowSpacing: 4, showFooter: true });
    expect(configs.invoice.printerType).toBe("A4");
    expect(normalizePrintConfigs({ invoice: { printerType: "58mm" } }).invoice.printerType).toBe(
      "A4",
    );
  });

  it("hands out copies that do not share the defaults", () => {
    const a = normalizePrintConfigs();
    a.receipt.taxRates.push({ name: "Extra", rate: 5 });
    a.receipt.margins.top = 99;
    const b = normalizeConfig();
    expect(b.taxRates).toEqual([{ name: "VAT", rate: 20 }]);
    expect(b.margins.top).toBe(10);
    expect(a.invoice.taxRates).toHaveLength(1);
  });

  it("gives one kind as the whole set has it, stored objects copied and not shared", () => {
    const stored = {
      kitchen: { margins: { top: 4, right: 4, bottom: 4, left: 4 }, copies: 2 },
      receipt: { businessName: "Chez Nous", taxRates: [{ name: "TVA", rate: 10 }] },
    };
    const all = normalizePrintConfigs(stored);
    for (const kind of PRINT_KINDS) expect(normalizePrintConfig(stored, kind)).toEqual(all[kind]);
    const kitchen = normalizePrintConfig(stored, "kitchen");
    kitchen.margins.top = 99;
    normalizePrintConfig(stored, "receipt").taxRates.push({ name: "Extra", rate: 5 });
    expect(stored.kitchen.margins.top).toBe(4);
    expect(stored.receipt.taxRates).toHaveLength(1);
  });

  it("shares one kind's config per stored object, and a changed store gives the new one", () => {
    const stored = { kitchen: { copies: 2, showCustomerInfo: false } };
    const first = sharedPrintConfig(stored, "kitchen");
    expect(first).toEqual(normalizePrintConfig(stored, "kitchen"));
    expect(sharedPrintConfig(stored, "kitchen")).toBe(first);
    expect(sharedPrintConfig(stored, "receipt")).toEqual(normalizePrintConfig(stored, "receipt"));
    // The settings store writes a new object on every change.
    const changed = { ...stored, kitchen: { ...stored.kitchen, copies: 3 } };
    expect(sharedPrintConfig(changed, "kitchen").copies).toBe(3);
    expect(sharedPrintConfig(stored, "kitchen").copies).toBe(2);
    expect(sharedPrintConfig(undefined, "kitchen")).toEqual(
      normalizePrintConfig(undefined, "kitchen"),
    );
  });
});
