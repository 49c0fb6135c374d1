import { describe, expect, it } from "vitest";
import { getTranslator } from "../../i18n/translation";
import { heldOrdersCount } from "./holdOrder";

const order = (id: string, lines: number) => ({ id, items: Array.from({ length: lines }) });

describe("held orders limit", () => {
  it("counts other orders with lines; the live one and empty ones never count", () => {
    const held = [
      ...Array.from({ length: 50 }, (_, i) => order(`h${i}`, 1)),
      order("empty1", 0),
      order("empty2", 0),
      order("live", 3),
    ];
    expect(heldOrdersCount(held, "live")).toBe(50);
    expect(heldOrdersCount(held, "live") >= 50).toBe(true);
    expect(heldOrdersCount(held.slice(1), "live") >= 50).toBe(false);
  });

  it("says the limit in its message", () => {
    expect(getTranslator("en")("held_orders_limit_desc", undefined, { max: 50 })).toBe(
      "You can hold at most 50 orders on this device. Restore or clear a held order first.",
    );
  });
});
