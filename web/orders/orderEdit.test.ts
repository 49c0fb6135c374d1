import { describe, expect, it } from "vitest";
import type { CartLine } from "../pos/orders/cartLines";
import {
  afterSend,
  editedForResend,
  quantityStep,
  sendPendingPlan,
  newLineOf,
  pickableProducts,
  sentCountOf,
  serialWriter,
  weighedLine,
  weighedLineWasSent,
  withTotals,
} from "./orderEdit";

const line = (fields: Partial<CartLine> & Record<string, unknown> = {}): CartLine => ({
  cartId: "c1",
  id: "p1",
  name: "Tajine",
  quantity: 3,
  basePrice: 5,
  totalPrice: 15,
  selectedAddons: [],
  kitchenStatus: "pending",
  ...fields,
});

describe("sentCountOf", () => {
  it.each([
    ["sentQuantity wins", { sentQuantity: 2, kitchenStatus: "sent" }, 2],
    ["sent without a count", { kitchenStatus: "sent" }, 3],
    ["pending without a count", { kitchenStatus: "pending" }, 0],
    ["untracked old line", { kitchenStatus: undefined }, 3],
    ["untracked new line", { kitchenStatus: undefined, isNew: true }, 0],
  ])("%s", (_, fields, sent) => {
    expect(sentCountOf(line(fields as Partial<CartLine>))).toBe(sent);
  });
});

describe("quantityStep", () => {
  it.each([
    // label, line fields, step, deletion tickets, deletion units, send units, quantity, sent, status
    ["minus of 3 sent, tickets on", { sentQuantity: 3 }, -1, true, 1, 0, 2, 2, "sent"],
    ["minus of 3 sent, tickets off", { sentQuantity: 3 }, -1, false, 0, 0, 2, 2, "sent"],
    ["minus of 3 with 1 sent", { sentQuantity: 1 }, -1, true, 0, 0, 2, 1, "pending"],
    [
      "plus on a sent line",
      { quantity: 2, totalPrice: 10, sentQuantity: 2 },
      1,
      true,
      0,
      1,
      3,
      3,
      "sent",
    ],
    ["plus on an unsent line", { sentQuantity: 0 }, 1, true, 0, 0, 4, 0, "pending"],
  ] as const)("%s", (_, fields, d, tickets, del, send, quantity, sent, status) => {
    const plan = quantityStep(line(fields), d, tickets);
    expect(plan.deletionUnits).toBe(del);
    expect(plan.sendUnits).toBe(send);
    expect(plan.line).toMatchObject({ quantity, sentQuantity: sent, kitchenStatus: status });
    expect(plan.line?.totalPrice).toBe(quantity * 5);
  });

  it("removes a line of one, printing a deletion for its sent unit first", () => {
    const plan = quantityStep(
      line({ quantity: 1, totalPrice: 5, kitchenStatus: "sent" }),
      -1,
      true,
    );
    expect(plan).toEqual({ deletionUnits: 1, sendUnits: 0, line: null });
  });

  it("keeps the added unit pending when no kitchen ticket printed", () => {
    const before = line({ quantity: 2, totalPrice: 10, sentQuantity: 2 });
    const plan = quantityStep(before, 1, false);
    expect(afterSend(before, plan, true).line).toMatchObject({ sentQuantity: 3 });
    expect(afterSend(before, plan, false).line).toMatchObject({
      quantity: 3,
      sentQuantity: 2,
      kitchenStatus: "pending",
    });
  });
});

describe("line edits", () => {
  it("sends every unit of a pending line without a count, and marks it sent", () => {
    const plan = sendPendingPlan(line({ isNew: true }));
    expect(plan?.units).toBe(3);
    expect(plan?.line).toMatchObject({ kitchenStatus: "sent", sentQuantity: 3, isNew: false });
    expect(sendPendingPlan(line({ kitchenStatus: "sent" }))).toBeNull();
  });

  it("reprices by quantity or weight and marks the line for re-sending", () => {
    expect(editedForResend(line({ sentQuantity: 3 }), { basePrice: 2.5 })).toMatchObject({
      totalPrice: 7.5,
      sentQuantity: 0,
      kitchenStatus: "pending",
    });
    const weighed = line({ quantity: 1, isWeight: true, weight: 0.75, basePrice: 20 });
    expect(editedForResend(weighed, { note: "well done" }).totalPrice).toBe(15);
  });
});

describe("serialWriter", () => {
  it("runs one write at a time and keeps only the newest waiting one", async () => {
    const started: number[] = [];
    let release: () => void = () => {};
    const write = serialWriter<number>(async (v) => {
      started.push(v);
      if (v === 1) await new Promise<void>((r) => (release = r));
    });
    const first = write(1);
    void write(2);
    const last = write(3);
    expect(started).toEqual([1]);
    release();
    await Promise.all([first, last]);
    expect(started).toEqual([1, 3]);
  });

  it("goes on after a failed write, and tells each caller how its value fared", async () => {
    const done: number[] = [];
    let release: () => void = () => {};
    const write = serialWriter<number>(async (v) => {
      if (v === 1) {
        await new Promise<void>((r) => (release = r));
        throw new Error("offline");
      }
      done.push(v);
    });
    const first = write(1);
    // 2 is overtaken by 3 while 1 is in flight: both learn of 3's write.
    const second = write(2);
    const third = write(3);
    release();
    await expect(first).rejects.toThrow("offline");
    await expect(second).resolves.toBeUndefined();
    await expect(third).resolves.toBeUndefined();
    expect(done).toEqual([3]);
  });
});

describe("totals of the working copy", () => {
  it("keeps the tip out of the total and leaves the amount paid alone", () => {
    const order = { items: [{ totalPrice: 25 }, { totalPrice: 15 }], discount: 5, tax: 2, tip: 1 };
    expect(withTotals({ ...order, amountPaid: 10 })).toMatchObject({
      subtotal: 40,
      total: 37,
      tip: 1,
      amountPaid: 10,
    });
    expect(withTotals({ items: [{ totalPrice: 0.1 }, { totalPrice: 0.2 }] }).total).toBe(0.3);
  });
});

describe("Add Item", () => {
  const products = [
    { id: "a", name: "Harira", price: 4, categoryId: "soup", availability: "active" },
    { id: "b", name: "Chorba", price: 5, categoryId: "soup", availability: "inactive" },
    { id: "c", name: "Kefta", price: 9, categoryId: "grill", availability: "active" },
  ];
  it.each([
    [null, "", ["a", "c"]],
    ["soup", "", ["a"]],
    [null, "KEF", ["c"]],
    ["grill", "har", []],
  ])("category %s, search %j", (category, search, ids) => {
    expect(pickableProducts(products, category, search).map((p) => p.id)).toEqual(ids);
  });

  it("adds one pending unit at the product's price", () => {
    expect(newLineOf({ ...products[2], isWeight: true, weightUnit: "kg" }, "x1")).toMatchObject({
      cartId: "x1",
      quantity: 1,
      basePrice: 9,
      totalPrice: 9,
      isNew: true,
      kitchenStatus: "pending",
      weight: 0,
      selectedAddons: [],
    });
  });
});

describe("weight entry", () => {
  it("prices by weight and marks the line to be sent again", () => {
    const weighed = line({ quantity: 1, isWeight: true, basePrice: 12, sentQuantity: 1 });
    expect(weighedLine(weighed, 0.5)).toMatchObject({
      weight: 0.5,
      totalPrice: 6,
      sentQuantity: 0,
      kitchenStatus: "pending",
    });
  });

  it.each([
    [{ kitchenStatus: "sent" }, true],
    [{ kitchenStatus: undefined }, true],
    [{ kitchenStatus: undefined, isNew: true }, false],
    [{ kitchenStatus: "pending" }, false],
  ])("%j was sent: %s", (fields, sent) => {
    expect(weighedLineWasSent(line(fields as Partial<CartLine>))).toBe(sent);
  });
});
