import { describe, expect, it } from "vitest";
import { invoiceFigures, margin } from "./purchaseInvoice";

const line = {
  id: 1,
  productId: "101",
  name: "Chicken Breast (kg)",
  quantity: 10,
  price: 1200,
  total: 12000,
};

describe("the sample purchase invoice", () => {
  it.each([
    ["2500.5", 10000 + 12000 - 2500.5],
    ["abc", 22000],
  ])("a payment of %s leaves %d", (payment, balance) => {
    expect(invoiceFigures([line], payment).newBalance).toBe(balance);
  });

  it("shows negative margins and 0 without a price", () => {
    expect([margin(900, 1000), margin(5, 0)]).toEqual([-10, 0]);
  });
});
