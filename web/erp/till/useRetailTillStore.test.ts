import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ClientResponseError } from "pocketbase";
import { pb } from "../../shell/pb";
import type { CatalogIndex } from "../erpRecords";
import { useCatalogStore } from "../useCatalogStore";
import { matchShortcut } from "./tillShortcuts";
import { promptNumber } from "./RetailTillScreen";
import { useRetailTillStore } from "./useRetailTillStore";
import { testProduct, testVariant } from "../testing/catalog";

const product = testProduct();
const variant = testVariant({ name: "Default", sku: "SOCK-1", price: 1.25 });
const index: CatalogIndex = {
  products: [product],
  variants: [variant],
  barcodes: [
    {
      id: "b1",
      barcode: "111",
      variantId: "v1",
      packQty: 1,
      packPrice: 0,
    },
    {
      id: "b2",
      barcode: "CTN",
      variantId: "v1",
      packQty: 24,
      packPrice: 30,
    },
  ],
};
const till = () => useRetailTillStore.getState();
const NO_TAX = { rate: 0, enabled: false };

beforeEach(() => {
  useCatalogStore.setState({ index });
  till().clear();
});
afterEach(() => vi.restoreAllMocks());

describe("scanning", () => {
  it("merges repeated scans and keeps SKU and carton lines apart", () => {
    for (let i = 0; i < 3; i++) till().submitTerm("111");
    expect(till().submitTerm(" sock-1 ")).toEqual({ kind: "added", key: "v1" });
    till().submitTerm("CTN");
    expect(till().lines.map((l) => [l.key, l.qty, l.packQty, l.unitPrice])).toEqual([
      ["v1::b1", 3, 1, 1.25],
      ["v1", 1, 1, 1.25],
      ["v1::b2", 1, 24, 30],
    ]);
    expect(till().selectedKey).toBe("v1::b2");
    expect(till().submitTerm("nothing")).toEqual({ kind: "not_found", term: "nothing" });
    expect(till().submitTerm("so")).toEqual({ kind: "choose", productIds: ["p1"] });
    expect(till().lines).toHaveLength(3);
  });

  it("edits lines: quantity 0 removes, fractions stay, a negative price is 0", () => {
    till().submitTerm("111");
    till().setQty("v1::b1", 2.5);
    expect(till().lines[0].qty).toBe(2.5);
    till().overridePrice("v1::b1", -5);
    expect(till().lines[0].unitPrice).toBe(0);
    till().overridePrice("v1::b1");
    expect(till().lines[0].unitPrice).toBe(1.25);
    till().setQty("v1::b1", 0);
    expect([till().lines, till().selectedKey]).toEqual([[], null]);
  });

  it.each([
    ["2.5", { ok: true, value: 2.5 }],
    ["", { ok: true, value: 0 }],
    ["abc", { ok: false, error: "invalid" }],
    ["1o0", { ok: false, error: "invalid" }],
    ["-5", { ok: false, error: "negative" }],
    ["2.555", { ok: false, error: "decimals" }],
    [null, null],
    ["1,5", { ok: true, value: 1.5 }],
  ])("reads the prompt answer %j as %j", (answer, reading) => {
    expect(promptNumber(answer, 2)).toEqual(reading);
  });

  it("matches keys by the table: Ctrl+Enter pays, Shift never matches, letters ignore case", () => {
    const press = (key: string, ctrlKey = false, shiftKey = false) =>
      matchShortcut({ key, ctrlKey, metaKey: false, shiftKey })?.action;
    expect([
      press("Enter"),
      press("Enter", true),
      press("K", true),
      press("F2", false, true),
    ]).toEqual(["resolve", "pay", "palette", undefined]);
  });
});

describe("checkout", () => {
  const pay = () => till().completeSale("key-1", "r1", [{ method: "cash", amount: 40 }], NO_TAX, 0);

  it("sends the overridden price only, and empties the cart on success", async () => {
    till().submitTerm("111");
    till().submitTerm("CTN");
    till().overridePrice("v1::b1", 0);
    const send = vi
      .spyOn(pb, "send")
      .mockResolvedValue({ saleId: "s1", saleNumber: 7, total: 30, amountPaid: 30, change: 0 });
    await pay();
    const body = send.mock.calls[0][1].body as Record<string, unknown>;
    expect(body).toMatchObject({
      clientKey: "key-1",
      registerId: "r1",
      expectedTotal: 30,
      taxEnabled: false,
      lines: [
        { variantId: "v1", barcodeId: "b1", qty: 1, unitPrice: 0 },
        { variantId: "v1", barcodeId: "b2", qty: 1 },
      ],
    });
    expect((body.lines as object[])[1]).not.toHaveProperty("unitPrice");
    expect(body).not.toHaveProperty("resumeSaleId");
    expect(till().lines).toEqual([]);
  });

  it("keeps the cart on a refusal and tells the totals apart", async () => {
    till().submitTerm("111");
    const refusal = new ClientResponseError({
      status: 409,
      response: { error: "totals_mismatch", serverTotal: 42.5, clientTotal: 40 },
    });
    vi.spyOn(pb, "send").mockRejectedValue(refusal);
    await expect(pay()).rejects.toBe(refusal);
    expect([
      till().lastError,
      till().lastErrorDetail,
      till().lines.length,
      till().isCheckingOut,
    ]).toEqual(["totals_mismatch", "server 42.5 / client 40", 1, false]);
  });

  it("refuses a second checkout while one runs, and names a lost answer", async () => {
    till().submitTerm("111");
    let fail!: (e: unknown) => void;
    vi.spyOn(pb, "send").mockReturnValue(new Promise((_, reject) => (fail = reject)));
    const first = pay();
    await expect(pay()).rejects.toThrow("checkout_in_progress");
    fail(new ClientResponseError({ status: 0 }));
    await expect(first).rejects.toBeTruthy();
    expect(till().lastError).toBe("no_answer");
  });

  it.each([
    ["no_answer", new ClientResponseError({ status: 0 }), "same"],
    [
      "client_key_reused",
      new ClientResponseError({ status: 409, response: { error: "client_key_reused" } }),
      "earlier",
    ],
  ])("after %s shows the sale the key recorded and empties the cart", async (_c, lost, how) => {
    till().submitTerm("111");
    const sale = { saleId: "s9", saleNumber: 9, total: 30, amountPaid: 40, change: 10 };
    const send = vi
      .spyOn(pb, "send")
      .mockRejectedValueOnce(lost)
      .mockResolvedValueOnce({ landed: true, sale });
    expect(await pay()).toEqual({ ...sale, recovered: how });
    expect(send.mock.calls[1].slice(0, 1)).toEqual(["/api/erp/checkout/landed"]);
    expect(send.mock.calls[1][1].body).toEqual({ clientKey: "key-1" });
    expect([till().lines, till().lastError, till().isCheckingOut]).toEqual([[], null, false]);
  });

  it("keeps the cart and the refusal when the key recorded nothing", async () => {
    till().submitTerm("111");
    const reused = new ClientResponseError({
      status: 409,
      response: { error: "client_key_reused" },
    });
    vi.spyOn(pb, "send").mockRejectedValueOnce(reused).mockResolvedValueOnce({ landed: false });
    await expect(pay()).rejects.toBe(reused);
    expect([till().lines.length, till().lastError]).toEqual([1, "client_key_reused"]);
  });

  it("names the lines whose catalogue price moved and takes the new price on request", async () => {
    till().submitTerm("111");
    till().submitTerm("CTN");
    till().overridePrice("v1::b2", 28);
    const refusal = new ClientResponseError({
      status: 409,
      response: {
        error: "totals_mismatch",
        serverTotal: 29.5,
        clientTotal: 29.25,
        lines: [
          { variantId: "v1", unitPrice: 1.5, catalogUnitPrice: 1.5 },
          { variantId: "v1", unitPrice: 28, catalogUnitPrice: 32 },
        ],
      },
    });
    vi.spyOn(pb, "send").mockRejectedValue(refusal);
    await expect(pay()).rejects.toBe(refusal);
    expect(till().priceChanges).toEqual([
      { key: "v1::b1", name: "Sock Default", was: 1.25, now: 1.5 },
      { key: "v1::b2", name: "Sock Default", was: 30, now: 32 },
    ]);
    till().takeNewPrices();
    expect(till().lines.map((l) => [l.key, l.unitPrice, l.catalogUnitPrice])).toEqual([
      ["v1::b1", 1.5, 1.5],
      ["v1::b2", 28, 32],
    ]);
    expect(till().priceChanges).toEqual([]);
  });

  it("sends a resumed sale's id without its discount", async () => {
    till().restore({
      lines: [
        {
          ...till().lines[0],
          key: "v1",
          variantId: "v1",
          productId: "p1",
          productName: "Sock",
          variantName: "",
          packQty: 1,
          qty: 1,
          unitPrice: 2,
          catalogUnitPrice: 2,
          image: "",
          tracksStock: true,
        },
      ],
      discount: { type: "amount", value: 0 },
      resumeSaleId: "held-1",
    });
    const send = vi
      .spyOn(pb, "send")
      .mockResolvedValue({ saleId: "held-1", saleNumber: 8, total: 2, amountPaid: 2, change: 0 });
    await pay();
    expect(send.mock.calls[0][1].body).toMatchObject({ resumeSaleId: "held-1", discountValue: 0 });
  });
});
