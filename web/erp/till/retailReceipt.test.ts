import { describe, expect, it } from "vitest";
import type { Translate } from "../../i18n/translation";
import { buildRetailReceipt, pairRow } from "./retailReceipt";

const t: Translate = (key, fallback, vars) =>
  (fallback ?? key).replace(/\{\{(\w+)\}\}/g, (_, n) => String(vars?.[n] ?? ""));
const ascii = (bytes: Uint8Array) => String.fromCharCode(...bytes);

describe("retail receipt", () => {
  it("pairs texts to the line's end with at least one blank", () => {
    expect(pairRow("Sale", "12", 10)).toBe("Sale    12");
    expect(pairRow("A long name", "9.99", 10)).toBe("A lon 9.99");
  });

  it("prints the lines, a pack, the tenders and ends with the barcode, Thank you, feed 4 and cut", () => {
    const bytes = buildRetailReceipt(
      {
        businessName: "Shop",
        saleNumber: "42",
        date: new Date(2026, 0, 2, 3, 4),
        cashierName: "Carl",
        lines: [
          {
            key: "v",
            variantId: "v",
            productId: "p",
            productName: "Sock",
            variantName: "",
            packQty: 24,
            qty: 2,
            unitPrice: 30,
            catalogUnitPrice: 30,
            image: "",
            tracksStock: true,
          },
        ],
        subtotal: 60,
        discount: 0,
        tax: 0,
        tip: 0,
        total: 60,
        tenders: [{ method: "ewallet", amount: 60 }],
        change: 0,
      },
      32,
      (n) => `$${n.toFixed(2)}`,
      t,
    );
    const text = ascii(bytes);
    expect(text).toContain("Sock\n  2 x $30.00 (pack of 24) $60.00\n");
    expect(text).toContain("Mobile");
    expect(text).toContain("Cashier");
    expect(text).not.toContain("Discount");
    // CODE128 of height 60, module 2, text below: GS h 60, GS w 2, GS H 2.
    expect(text).toContain(String.fromCharCode(0x1d, 0x68, 60, 0x1d, 0x77, 2, 0x1d, 0x48, 2));
    expect(
      text.endsWith("Thank you\n" + String.fromCharCode(0x1b, 0x64, 4, 0x1d, 0x56, 0x42, 0)),
    ).toBe(true);
  });
});
