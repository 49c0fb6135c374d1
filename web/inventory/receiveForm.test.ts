import { ClientResponseError } from "pocketbase";
import { describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({ atomic: vi.fn() }));
vi.mock("./inventoryApi", () => ({
  stockReceiptsApi: { receiveAtomic: api.atomic },
}));
const { buildBody, emptyForm, readDraft, receive } = await import("./receiveForm");

const form = {
  ...emptyForm(),
  supplierId: "s1",
  date: "2026-03-05",
  lines: [
    { key: "a", ingredientId: "i1", qty: "2", unitCost: "1.5" },
    { key: "b", ingredientId: "", qty: "3", unitCost: "1" },
    { key: "c", ingredientId: "i2", qty: "0", unitCost: "1" },
  ],
};

describe("receiving", () => {
  it("sends only the lines to be saved, at the day's midnight UTC, paying only with a supplier", () => {
    const body = buildBody(form, { paidAmount: 3, method: "cash", registerId: "r1" });
    expect(body.receipt.items).toEqual([{ ingredientId: "i1", qty: 2, unitCost: 1.5 }]);
    expect(body.receipt.date).toBe("2026-03-05T00:00:00.000Z");
    expect(body.payment).toEqual({ amount: 3, method: "cash", registerId: "r1" });
    expect(
      buildBody({ ...form, supplierId: "" }, { paidAmount: 3, method: "cash", registerId: "r1" })
        .payment,
    ).toBeNull();
  });

  it.each([404, 409, 403])(
    "hands a %i of the receive route to the caller, with no second way of writing",
    async (status) => {
      api.atomic.mockReset().mockRejectedValue(new ClientResponseError({ status, response: {} }));
      const body = buildBody(form, { paidAmount: 3, method: "cash", registerId: "r1" });
      await expect(receive(body)).rejects.toMatchObject({ status });
      expect(api.atomic).toHaveBeenCalledTimes(1);
    },
  );

  it("restores a draft with its key, and not one without content", () => {
    const stored = JSON.stringify({
      ...form,
      idempotencyKey: "k1",
      refDirty: false,
      reference: "RCV-0009",
    });
    expect(readDraft(stored)).toMatchObject({
      idempotencyKey: "k1",
      reference: "",
      supplierId: "s1",
    });
    expect(readDraft(JSON.stringify({ lines: [{ ingredientId: "", qty: "1" }] }))).toBeNull();
  });
});
