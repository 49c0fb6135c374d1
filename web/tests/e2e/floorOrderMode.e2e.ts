// A waiter, who may not lay the room out, opens the floor plan from the bottom bar and finds it
// ready to serve: the mode button reads its mode, and a tap on a free table starts an order that
// ends on the till. In English and in Arabic, right to left.
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { switchLanguage } from "./harness";
import { createMember } from "./session";

const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const OWNER = { name: "owner", password: "owner-password-1" };
const WAITER = { name: "samir", password: "samir-password-1" };

const suite = browserSuite({
  admin: OWNER,
  seed: async (root) => {
    await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 0, is_active: true });
    const floor = await root.collection("floors").create({ name: "Hall" });
    for (const [name, x] of [
      ["T-1", 100],
      ["T-2", 400],
    ] as const)
      await root.collection("tables").create({
        name,
        capacity: 4,
        floor_id: floor.id,
        status: "available",
        position_x: x,
        position_y: 120,
      });
    await createMember(root, WAITER, "waiter");
  },
});

describe("floor plan for a waiter", () => {
  it.each([
    ["en", "Order mode", "Layout mode", "T-1"],
    ["ar", "وضع الطلبات", "وضع التخطيط", "T-2"],
  ])(
    "opens in order mode in %s and a tap seats a table",
    async (language, order, layout, label) => {
      const { page, shown } = await suite.signIn({ account: WAITER });
      if (language !== "en") await switchLanguage(page, language);
      await page.locator('a[href="/tables"]').click();
      await shown('[data-testid="floor-canvas"]');
      const mode = page.getByTestId("floor-mode");
      expect(await mode.innerText()).toBe(order);
      expect(await mode.getAttribute("aria-pressed")).toBe("true");
      expect(await page.evaluate(() => document.documentElement.dir)).toBe(
        language === "ar" ? "rtl" : "ltr",
      );
      await page.screenshot({ path: join(OUT, `floor-order-mode-${language}.png`) });

      await page.locator(`[data-testid="table-card"][data-table="${label}"]`).click();
      const panel = page.getByTestId("table-panel");
      await panel.getByTestId("assign-start").click();
      await page.waitForURL(/\/pos$/);
      const [table] = await suite.root
        .collection("tables")
        .getFullList({ filter: suite.root.filter("name = {:label}", { label }) });
      expect(table!.status).toBe("occupied");

      // The toggle still names the other mode once pressed.
      await page.goBack();
      await shown('[data-testid="floor-canvas"]');
      await page.getByTestId("floor-mode").click();
      expect(await page.getByTestId("floor-mode").innerText()).toBe(layout);
      await page.close();
    },
  );
});
