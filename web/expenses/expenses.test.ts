import { UtensilsCrossed, Tag } from "lucide-react";
import { describe, expect, it } from "vitest";
import { categoryLook } from "./categoryLook";
import { expenseBody, expenseFilterText, summaryBody } from "./expensesApi";

describe("category look", () => {
  it.each([
    ["Staff meals", UtensilsCrossed, "amber"],
    ["misc", Tag, "pink"],
    ["", Tag, "slate"],
    ["  Loyer  ", undefined, "violet"],
    ["Électricité", undefined, "blue"],
  ])("%j", (name, icon, colour) => {
    const look = categoryLook(name);
    expect(look.colour).toBe(colour);
    if (icon) expect(look.icon).toBe(icon);
  });
});

describe("expense filter", () => {
  it("joins the chosen conditions and drops quotes from values", () => {
    const text = expenseFilterText({
      from: new Date(2026, 2, 5, 15),
      categoryId: "cat1",
      sourceId: "all",
      createdBy: 'Ann "A"',
      attachment: "with",
      search: "  gas'  ",
    });
    expect(text).toBe(
      [
        `date >= "${new Date(2026, 2, 5).toISOString()}"`,
        `category = "cat1"`,
        `created_by = "Ann A"`,
        `receipt != ""`,
        `description ~ "gas"`,
      ].join(" && "),
    );
    expect(expenseFilterText({ attachment: "all" })).toBe("");
  });

  it("sends today and this month beside the filter to the summary", () => {
    const body = summaryBody({ categoryId: "all", search: " x " }, new Date(2026, 2, 5, 10));
    expect(body).toMatchObject({ categoryId: "", search: "x", from: "", to: "" });
    expect(body.monthFrom).toBe(new Date(2026, 2, 1).toISOString());
    expect(body.todayTo).toBe(new Date(2026, 2, 5, 23, 59, 59, 999).toISOString());
  });
});

describe("expense body", () => {
  it("is JSON without a receipt change and a form with one", () => {
    expect(expenseBody({ amount: 5, notes: "n" })).toMatchObject({ amount: 5, note: "n" });
    const removed = expenseBody({ amount: 5, removeReceipt: true }) as FormData;
    expect(removed.get("receipt")).toBe("");
    const file = new File(["x"], "r.png", { type: "image/png" });
    const added = expenseBody({ amount: 5, receiptFile: file }) as FormData;
    expect((added.get("receipt") as File).name).toBe("r.png");
    expect(added.get("amount")).toBe("5");
  });
});
