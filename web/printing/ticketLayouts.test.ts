import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_ESCPOS_PROFILE } from "./escposTransport";
import { buildKitchenTicketEscPos } from "./kitchenTicketLayout";
import { normalizePrintConfigs } from "./printConfig";
import type { PrintedOrder } from "./printedOrder";
import { buildReceiptEscPos } from "./receiptLayout";
import { decodeEscPos, type DecodedTicket } from "./testing/escposDecoder";
import type { TicketContext } from "./ticketHelpers";
import { localDateTime, taxPercent } from "./ticketText";
import { useCatalogueStore } from "../catalogue/useCatalogueStore";

// Drawing needs a real canvas (the browser suite covers it). Here each raster function answers a
// one-row GS v 0 block whose two data bytes number the call, so a decoded block names what was
// drawn.
const drawn = vi.hoisted(() => [] as string[]);
vi.mock("./raster", async (importOriginal) => {
  const real = await importOriginal<typeof import("./raster")>();
  const block = (label: string) => {
    const n = drawn.push(label) - 1;
    return new Uint8Array([0x1d, 0x76, 0x30, 0, 2, 0, 1, 0, n & 0xff, n >> 8]);
  };
  type Cell = { text?: string | null };
  return {
    ...real,
    rasterLine: async (text: string) => block(text),
    rasterBanner: async (text: string) => block(`[${text}]`),
    rasterTwoCol: async (left: string, right: string) => block(`${left} | ${right}`),
    rasterCells: async (cells: Cell[]) => block(cells.map((c) => c.text ?? "").join(" | ")),
    logoToEscposRaster: async () => block("logo"),
    dataUrlToGSv0: async () => block("qr"),
  };
});

beforeEach(() => {
  drawn.length = 0;
  useCatalogueStore.setState({
    categories: [
      { id: "A", name: "Mains", status: "active", icon: "", sortOrder: 0 },
      { id: "B", name: "Drinks", status: "active", icon: "", sortOrder: 1 },
    ],
  });
});

/**
 * The ticket as lines: text trimmed at the end with "**" around bold and "2x " before double
 * size, rasters as "R:" and what was drawn; feeds and cuts as themselves.
 */
function transcript(ticket: DecodedTicket): string[] {
  return ticket.items.map((item) => {
    if (item.kind === "raster") return `R:${drawn[item.data[0] | (item.data[1] << 8)]}`;
    if (item.kind === "feed") return `<feed ${item.lines}>`;
    if (item.kind === "cut") return `<cut ${item.mode}>`;
    if (item.kind === "barcode") return `<barcode ${item.data}>`;
    const text = item.text.trimEnd();
    if (!text) return item.reverse ? "▓" : "";
    const styled = item.bold ? `**${text}**` : text;
    return (item.big ? "2x " : "") + (item.reverse ? "▓" : "") + styled;
  });
}

function ctx(fields: Partial<TicketContext> = {}): TicketContext {
  return {
    widthPx: 576,
    lineChars: 48,
    profile: { ...DEFAULT_ESCPOS_PROFILE },
    config: {},
    name: "Chez Nous",
    address: "",
    phone: "",
    currencySymbol: "DA",
    invoiceSettings: { showTax: true, taxName: "TVA", taxRate: 7, footerMessage: "Merci!" },
    layoutArabic: false,
    ...fields,
  };
}

const WHEN = new Date(2026, 11, 15, 12, 30, 5);

function order(fields: Partial<PrintedOrder> = {}): PrintedOrder {
  return {
    id: "rec000000000042",
    orderNumber: "251215#0042",
    orderType: "dine-in",
    timestamp: WHEN,
    cashierName: "Sara",
    tableName: "T4",
    guests: 2,
    customer: null,
    customerName: "",
    items: [
      { name: "Burger", quantity: 2, basePrice: 5, totalPrice: 10, categoryId: "A" },
      { name: "Cola", quantity: 1, basePrice: 2, totalPrice: 2, categoryId: "B" },
      {
        name: "Cheese",
        quantity: 1,
        isWeight: true,
        weight: 0.5,
        weightUnit: "kg",
        basePrice: 20,
        totalPrice: 10,
        categoryId: "A",
      },
    ],
    subtotal: 22,
    tax: 1.54,
    total: 23.54,
    paymentMethod: "cash",
    amountPaid: 30,
    ...fields,
  };
}

const grouped = { sortItemsByCategory: true, showCategoryTitle: true, showTaxSplit: true };

async function receipt(o: PrintedOrder, c: TicketContext) {
  return transcript(decodeEscPos(await buildReceiptEscPos(o, c)));
}

async function kitchen(o: PrintedOrder, c: TicketContext, isDeletion = false) {
  return transcript(decodeEscPos(await buildKitchenTicketEscPos(o, c, { isDeletion })));
}

const SOLID = "-".repeat(48);
const DASHED = "- ".repeat(24).trimEnd();
const HEAD = ["**Chez Nous**", SOLID, "2x **251215#0042**", SOLID];
const USER = "**User: Sara                  Table: T4  Guests: 2**";
const END = ["<feed 3>", "<cut partial>"];

describe("Latin receipt", () => {
  it("prints the whole receipt: groups A, B, A, the weight label, totals, loyalty, footer", async () => {
    const lines = await receipt(
      order({
        loyaltyEnabled: true,
        loyaltyPointsEarned: 9,
        loyaltyPointsRedeemed: 20,
        loyaltyPreviousBalance: 50,
        loyaltyNewBalance: 39,
        loyaltyAvailableBalance: 39,
        note: "No onions please",
      }),
      ctx({ config: grouped }),
    );
    expect(lines).toEqual([
      ...HEAD,
      "**Dine-in**",
      SOLID,
      `**${localDateTime(WHEN)}**`,
      USER,
      SOLID,
      "**ITEM                  QTY         PU       PRICE**",
      SOLID,
      "**MAINS**",
      "Burger                 2        5.00       10.00",
      "Cheese (0.5kg)       0.5kg     20.00       10.00",
      DASHED,
      "**DRINKS**",
      "Cola                   1        2.00        2.00",
      SOLID,
      "**Subtotal                                22.00 DA**",
      "**TVA 7%                                   1.54 DA**",
      DASHED,
      "2x **TOTAL           23.54 DA**",
      "**Payment (cash)                          23.54 DA**",
      "**Cash Tendered                           30.00 DA**",
      "**Change Due                               6.46 DA**",
      DASHED,
      "Points Redeemed                              -20",
      "Points Earned                                 +9",
      "Previous Balance                              50",
      "**Points Balance                                39**",
      "",
      "**ORDER MESSAGE:**",
      "No onions please",
      "",
      "**Merci!**",
      ...END,
    ]);
  });

  it("puts user, table and guests on three lines when they do not fit one", async () => {
    const lines = await receipt(order({ cashierName: "Maximilienne-Eugénie de la Tour" }), ctx());
    const at = lines.indexOf("**User: Maximilienne-Eugénie de la Tour**");
    expect(lines.slice(at, at + 4)).toEqual([
      "**User: Maximilienne-Eugénie de la Tour**",
      "**Table: T4**",
      "**Guests: 2**",
      SOLID,
    ]);
  });

  it("prints items in order without titles when grouping is off", async () => {
    const lines = await receipt(order(), ctx({ config: { showCategoryTitle: true } }));
    const names = lines.filter((l) => /^(Burger|Cola|Cheese|\*\*MAINS)/.test(l));
    expect(names.map((l) => l.split(" ")[0])).toEqual(["Burger", "Cola", "Cheese"]);
  });

  it("with hideTotals prints neither totals nor the order message", async () => {
    const lines = await receipt(order({ hideTotals: true, note: "call me" }), ctx());
    expect(lines.some((l) => /Subtotal|TOTAL|ORDER MESSAGE|call me/.test(l))).toBe(false);
    expect(lines.slice(-4)).toEqual(["", "**Merci!**", ...END]);
  });

  it("prints the duplicate banner, the customer block and Arabic pieces as rasters", async () => {
    const lines = await receipt(
      order({
        orderType: "takeaway",
        customerName: "سارة",
        customer: {
          id: "c1",
          name: "سارة",
          phone: "0555",
          address: { street: "5 Rue", city: "Oran" },
          companyName: "ACME",
          currentBalance: 12,
        },
        items: [
          {
            name: "شاي",
            quantity: 1,
            basePrice: 2,
            selectedAddons: [{ name: "Mint", price: 0.5 }],
          },
        ],
      }),
      ctx({ config: { showCustomerInfo: true }, duplicateLabel: "DUPLICATE (2)" }),
    );
    expect(lines.slice(0, 18)).toEqual([
      "▓",
      "2x ▓**     DUPLICATE (2)**",
      "▓",
      "",
      ...HEAD,
      "",
      "R:[TAKEAWAY]",
      "",
      `**${localDateTime(WHEN)}**`,
      USER,
      "R:Customer: سارة",
      "**Tel: 0555**",
      "Company: ACME                           Tax ID:",
      "5 Rue, Oran",
      SOLID,
    ]);
    expect(lines).toContain("R:1  2.00  2.00 | شاي");
    expect(lines).toContain(" + Mint                1        0.50        0.50");
    expect(lines).toContain("**Customer Balance                        12.00 DA**");
  });
});

describe("what the paper says", () => {
  const takeaway = (fields: Partial<PrintedOrder> = {}) =>
    order({ orderType: "takeaway", tableName: "", guests: 0, cashierName: "أحمد", ...fields });
  const texts = (lines: string[]) => lines.filter((l) => !l.startsWith("R:")).join("\n");

  it("draws an Arabic user name standing alone, on the receipt and the kitchen ticket", async () => {
    for (const lines of [
      await receipt(takeaway(), ctx()),
      await kitchen(takeaway(), ctx({ config: { showCustomerInfo: true } })),
    ]) {
      expect(lines).toContain("R:User: أحمد");
      expect(texts(lines)).not.toMatch(/User|\?/);
    }
  });

  it("prints no address or phone the business left blank, samples once saved included", async () => {
    const stored = normalizePrintConfigs({
      receipt: { businessAddress: "12 Market Street", businessPhone: "+000 000 000" },
    });
    for (const config of [normalizePrintConfigs().receipt, stored.receipt]) {
      const bytes = await buildReceiptEscPos(order(), ctx({ config }));
      const lines = transcript(decodeEscPos(bytes));
      expect(lines.slice(0, 2)).toEqual(["**Chez Nous**", SOLID]);
      expect(Buffer.from(bytes).toString("latin1")).not.toMatch(/Market|000 000/);
    }
  });

  it("prints an add-on on a line of its own whose figure the line's own leaves out", async () => {
    const pizza = {
      name: "Margherita",
      quantity: 1,
      basePrice: 12,
      totalPrice: 13.5,
      selectedAddons: [{ name: "Extra cheese", price: 1.5 }],
    };
    const lines = await receipt(
      order({ items: [pizza], subtotal: 13.5, tax: 0, total: 13.5, amountPaid: 13.5 }),
      ctx(),
    );
    const rows = lines.filter((l) => /Margherita|Extra cheese/.test(l));
    expect(rows).toEqual([
      "Margherita             1       12.00       12.00",
      " + Extra cheese        1        1.50        1.50",
    ]);
    const column = rows.reduce((sum, row) => sum + Number(row.trim().split(/\s+/).at(-1)), 0);
    expect(column).toBe(13.5);
    expect(lines).toContain("**Subtotal                                13.50 DA**");
  });

  it("prints each tender of a split payment and the change", async () => {
    const split = order({
      subtotal: 20.35,
      tax: 0,
      total: 20.35,
      amountPaid: 20.35,
      paymentMethod: "Split",
      tenders: [
        { method: "card", amount: 12 },
        { method: "cash", amount: 10 },
      ],
    });
    const lines = await receipt(split, ctx());
    const at = lines.indexOf("2x **TOTAL           20.35 DA**");
    // What went to the bill by each tender, then the cash handed over and its change.
    expect(lines.slice(at + 1, at + 5)).toEqual([
      "**Payment (card)                          12.00 DA**",
      "**Payment (cash)                           8.35 DA**",
      "**Cash Tendered                           10.00 DA**",
      "**Change Due                               1.65 DA**",
    ]);
    expect(lines.join("\n")).not.toContain("Split");
    const arabic = await receipt(split, ctx({ layoutArabic: true }));
    expect(arabic).toEqual(
      expect.arrayContaining([
        "R:12.00 DA | الدفع (بطاقة)",
        "R:8.35 DA | الدفع (نقدي)",
        "R:10.00 DA | المبلغ المسلم نقدًا",
        "R:1.65 DA | الباقي",
      ]),
    );
  });

  it("writes the date in the interface language with plain spaces", async () => {
    const dateLine = async (language?: string) => {
      const bytes = await buildReceiptEscPos(order(), ctx({ language }));
      const line = transcript(decodeEscPos(bytes)).find((l) => l.includes("12:30:05"));
      return { line, bytes: Buffer.from(bytes).toString("latin1") };
    };
    const fr = await dateLine("fr");
    expect(fr.line).toBe("**15/12/2026, 12:30:05**");
    const en = await dateLine();
    expect(en.line).toMatch(/^\*\*12\/15\/2026, 12:30:05 PM\*\*$/);
    expect(en.bytes).not.toContain("?");
  });
});

describe("Latin kitchen ticket", () => {
  const kitchenOrder = () =>
    order({
      orderType: "delivery",
      livreurName: "Karim",
      note: "ring twice",
      items: [
        {
          name: "Pizza",
          quantity: 1,
          basePrice: 9,
          totalPrice: 9,
          selectedVariant: { name: "Large" },
          selectedAddons: ["Olives"],
          note: "well done",
        },
      ],
      subtotal: 9,
      total: 9,
    });
  const deliveryHead = [
    ...HEAD,
    "▓",
    "2x ▓**        Delivery**",
    "▓",
    "▓**                 Driver: Karim**",
    `**${localDateTime(WHEN)}**`,
    USER,
    SOLID,
  ];

  it("without prices shows no figures, totals or order message", async () => {
    expect(await kitchen(kitchenOrder(), ctx())).toEqual([
      ...deliveryHead,
      "**ITEM                                         QTY**",
      SOLID,
      "Pizza                                          1",
      " - Size: Large",
      " + Olives                                      1",
      "**Note: well done**",
      SOLID,
      ...END,
    ]);
  });

  it("with prices adds the price columns, the totals and the order message", async () => {
    expect(await kitchen(kitchenOrder(), ctx({ printKitchenTicketWithPrices: true }))).toEqual([
      ...deliveryHead,
      "**ITEM                  QTY         PU       PRICE**",
      SOLID,
      "Pizza                  1        9.00        9.00",
      " - Size: Large",
      " + Olives              1        0.00        0.00",
      "**Note: well done**",
      SOLID,
      "**Subtotal                                 9.00 DA**",
      DASHED,
      "2x **TOTAL            9.00 DA**",
      // What went to the bill; the kitchen ticket prints no change.
      "**Payment (cash)                           9.00 DA**",
      "",
      "**ORDER MESSAGE:**",
      "ring twice",
      ...END,
    ]);
  });

  it("prints items double size from kitchen font scale 1.5, notes half as wide", async () => {
    const soup = order({
      items: [
        { name: "Soup", quantity: 3, note: "extra hot please, no salt, no pepper, lots of bread" },
      ],
    });
    expect((await kitchen(soup, ctx({ kitchenFontScale: 1.5 }))).slice(11, 15)).toEqual([
      "2x Soup                   3",
      "2x **Note: extra hot please,**",
      "2x **no salt, no pepper, lots**",
      "2x **of bread**",
    ]);
    expect((await kitchen(soup, ctx({ kitchenFontScale: 1.4 }))).slice(11, 13)).toEqual([
      "Soup                                           3",
      "**Note: extra hot please, no salt, no pepper, lots**",
    ]);
  });

  it("prints a deletion notice, and the station header after the header", async () => {
    const fries = order({ items: [{ name: "Fries", quantity: 1 }] });
    const bytes = await buildKitchenTicketEscPos(fries, ctx(), {
      isDeletion: true,
      businessName: "Station: Grill",
    });
    expect(transcript(decodeEscPos(bytes))).toEqual([
      "**Chez Nous**",
      "**Station: Grill**",
      SOLID,
      "2x **251215#0042**",
      SOLID,
      "▓",
      "2x ▓**    DELETION NOTICE**",
      "▓",
      "▓**              Order #: 251215#0042**",
      `**${localDateTime(WHEN)}**`,
      USER,
      SOLID,
      "**ITEM                                         QTY**",
      SOLID,
      "Fries                                          1",
      SOLID,
      ...END,
    ]);
  });
});

describe("station header", () => {
  it("prints once when the header already shows it for want of a restaurant name", async () => {
    const fries = order({ items: [{ name: "Fries", quantity: 1 }] });
    const station = { businessName: "Station: Grill" };
    const named = transcript(decodeEscPos(await buildKitchenTicketEscPos(fries, ctx(), station)));
    const unnamed = transcript(
      decodeEscPos(
        await buildKitchenTicketEscPos(fries, ctx({ name: "", config: station }), station),
      ),
    );
    expect(named.filter((l) => l.includes("Station: Grill"))).toHaveLength(1);
    expect(unnamed.filter((l) => l.includes("Station: Grill"))).toEqual(["**Station: Grill**"]);
    const arabic = transcript(
      decodeEscPos(
        await buildKitchenTicketEscPos(fries, ctx({ layoutArabic: true }), {
          businessName: "Station: Grill",
        }),
      ),
    );
    expect(arabic.slice(0, 3)).toEqual(["**Chez Nous**", "**Station: Grill**", SOLID]);
  });
});

describe("Arabic layouts", () => {
  const arabicOrder = () =>
    order({
      customerName: "",
      note: "بدون بصل",
      items: [
        {
          name: "شاورما",
          quantity: 2,
          basePrice: 4,
          // As the till stores it: the add-ons are in the line's total.
          totalPrice: 10,
          selectedVariant: "كبير",
          selectedAddons: [{ name: "جبن", price: 1 }],
          note: "حار",
        },
      ],
      subtotal: 10,
      tax: 0,
      total: 10,
      amountPaid: 12,
      paymentMethod: "card",
    });
  const arabicCtx = (fields: Partial<TicketContext> = {}) =>
    ctx({
      layoutArabic: true,
      name: "مطعم الواحة",
      // The owner's own symbol: an Arabic ticket prints no symbol of its own.
      currencySymbol: "دج",
      currencyPosition: "after",
      currencySpace: true,
      invoiceSettings: { showTax: true, taxName: "TVA" },
      ...fields,
    });

  // Only separators, the order number and the date go out as text; every word is drawn.
  const textOnly = (lines: string[]) =>
    lines.filter((l) => l && !l.startsWith("R:") && !l.startsWith("<"));

  it("draws the receipt: walk-in phrase, figures in Arabic money, the footer", async () => {
    const lines = await receipt(arabicOrder(), arabicCtx());
    expect(textOnly(lines)).toEqual([
      SOLID,
      "2x **251215#0042**",
      SOLID,
      "**15/12/2026, 12:30:05**",
      SOLID,
      SOLID,
      SOLID,
      DASHED,
    ]);
    expect(lines.filter((l) => l.startsWith("R:"))).toEqual([
      "R:مطعم الواحة",
      "R:تناول في المكان",
      "R:المستخدم: Sara",
      "R:الطاولة: T4",
      "R:عدد الضيوف: 2",
      "R:الزبون: زبون بدون طلب مسبق",
      "R:الصنف | الكمية | سعر الوحدة | المجموع",
      "R:شاورما | 2 | 4.00 | 8.00",
      "R:- كبير",
      "R:+ جبن | 2 | 1.00 | 2.00",
      "R:* حار",
      "R:10.00 دج | المجموع الفرعي",
      "R:0.00 دج | TVA 0%",
      "R:10.00 دج | المجموع الكلي",
      "R:12.00 دج | الدفع (بطاقة)",
      "R:2.00 دج | الباقي",
      "R:شكراً لزيارتكم",
    ]);
  });

  it("prints its totals even with hideTotals", async () => {
    const lines = await receipt(arabicOrder(), arabicCtx());
    const hidden = await receipt({ ...arabicOrder(), hideTotals: true }, arabicCtx());
    expect(hidden).toEqual(lines);
  });

  it("draws the kitchen ticket with the order message, without prices by default", async () => {
    const lines = await kitchen({ ...arabicOrder(), orderType: "takeaway" }, arabicCtx(), true);
    expect(textOnly(lines)).toEqual([
      SOLID,
      "2x **251215#0042**",
      SOLID,
      "**15/12/2026, 12:30**",
      SOLID,
      SOLID,
      DASHED,
    ]);
    expect(lines.filter((l) => l.startsWith("R:"))).toEqual([
      "R:إلغاء صنف",
      "R:مطعم الواحة",
      "R:طلب خارجي",
      "R:المستخدم: Sara",
      "R:الطاولة: T4",
      "R:الصنف | الكمية",
      "R:شاورما | 2",
      "R:- كبير",
      "R:+ جبن",
      "R:* حار",
      "R:ملاحظة: بدون بصل",
    ]);
  });

  it("adds price and total columns with prices", async () => {
    const lines = await kitchen(arabicOrder(), arabicCtx({ printKitchenTicketWithPrices: true }));
    expect(lines).toContain("R:الصنف | الكمية | السعر | المجموع");
    // The add-on's line carries no figure: the line's total holds it.
    expect(lines).toContain("R:شاورما | 2 | 4.00 دج | 10.00 دج");
    expect(lines).toContain("R:+ جبن");
  });
});

describe("taxPercent", () => {
  it.each([
    [2, 10, 20],
    [1.95, 10, 20],
    [1, 0, 100],
    [7, 100, 7],
    [0.07, 1, 7],
    [1.54, 22, 7],
    [0, 50, 0],
    [undefined, 50, 0],
  ])("tax %s on %s prints %s%%", (tax, subtotal, expected) => {
    expect(taxPercent(tax, subtotal)).toBe(expected);
  });
});
