// The order desk in a plain browser against our own data server: the day's orders filtered,
// paged, searched and exported; a refund that asks before the register goes negative; a batch
// validation confirmed by its code; and the desk drawn right to left in Arabic.
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import PocketBase from "pocketbase";
import { beforeAll, describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { checkoutNewOrder } from "./dataServer";
import { switchLanguage } from "./harness";
import { memberClient } from "./session";

const ADMIN = { name: "chef", password: "chef-password-1" };

let chef: PocketBase;
let page: Page;
const registers: Record<string, string> = {};
let refundable = "";
const pending: string[] = [];

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root, server) => {
    chef = await memberClient(server.url, ADMIN);
    await chef.send("/api/cash-drawer/set-pin", { method: "POST", body: { pin: "2468" } });
    for (const [name, balance] of [
      ["Front", 10],
      ["Sales", 0],
    ] as const) {
      const r = await root
        .collection("cash_registers")
        .create({ name, initial_balance: balance, is_active: true, accept: ["cash"] });
      registers[name] = r.id;
    }
    const now = new Date().toISOString();
    for (let i = 0; i < 29; i++) {
      const o = await chef.collection("orders").create({
        items: [
          i === 0
            ? {
                id: "p1",
                name: "Soup",
                quantity: 1,
                basePrice: 5,
                totalPrice: 5,
                selectedVariant: { id: "v1", name: "Large", price: 1 },
                selectedAddons: [
                  { id: "a1", name: "Bread", price: 0.5 },
                  { id: "a1", name: "Bread", price: 0.5 },
                ],
                note: "no salt",
              }
            : { id: "p1", name: "Soup", quantity: 1, basePrice: 5 },
        ],
        subtotal: 5,
        total: 5,
        status: "pending",
        payment_status: "unpaid",
        source: "POS",
        order_type: "takeaway",
        customer_name: i === 0 ? 'Jo"e' : "",
        timestamp: now,
      });
      if (i < 2) pending.push(o.id);
    }
    const sale = await checkoutNewOrder(chef, {
      order: {
        items: [{ id: "p2", name: "Tagine", quantity: 1, basePrice: 25 }],
        subtotal: 25,
        total: 25,
        status: "completed",
        source: "POS",
        order_type: "takeaway",
        customer_name: "Nadia",
        timestamp: now,
      },
      tenders: [{ method: "cash", amount: 25 }],
      registerId: registers.Sales,
      texts: {},
    });
    refundable = sale.order.order_number;
    // The settings store reads the catalogue at sign-in: Add Item offers this product.
    await root.collection("products").create({ name: "Harira", price: 4, availability: "active" });
  },
});
beforeAll(async () => {
  ({ page } = await suite.signIn());
});

const open = async () => {
  await page.goto(new URL("/orders", page.url()).toString());
  await page.getByTestId("orders-page").waitFor();
};
const showing = (text: string) =>
  page.getByTestId("desk-showing").filter({ hasText: text }).waitFor();

describe("the order desk", () => {
  it("pages, filters, searches and exports the day's orders", async () => {
    await open();
    await showing("Showing 1 to 25 of 30 entries");
    await page.getByTestId("count-pending").filter({ hasText: "29" }).waitFor();
    await page.getByTestId("count-completed").filter({ hasText: "1" }).waitFor();
    await page.getByRole("button", { name: "2", exact: true }).click();
    await showing("Showing 26 to 30 of 30 entries");

    await page.getByTestId("count-completed").click();
    await showing("Showing 1 to 1 of 1 entries");
    await page.getByTestId("order-row").filter({ hasText: refundable }).waitFor();
    await page.getByTestId("count-all").click();
    await page.getByPlaceholder(/Search order/).fill("Jo");
    await showing("Showing 1 to 1 of 1 entries");

    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "Export CSV" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^orders-\d{8}\.csv$/);
    const lines = (await readFile((await file.path())!, "utf8")).split("\n");
    expect(lines).toHaveLength(2);
    expect(lines[1]).toMatch(
      /^"[^"]+","Jo""e","","","",".+",".+","5","pending","unpaid","","POS"$/,
    );
    await toastText(page, "Export ready — 1 orders.");
    await page.getByTestId("order-row").filter({ hasText: 'Jo"e' }).click();
    const quick = page.getByTestId("quick-view").filter({ hasText: "Items (1)" });
    await quick.waitFor();
    // What was ordered: the variant, the same add-on twice as one entry, the line's note.
    const seen = (await quick.getByTestId("quick-view-line").innerText()).replace(/\s+/g, " ");
    expect(seen.replace(/\s*DA/g, "")).toBe(
      "1× Soup Variant: Large (+1.00) + 2× Bread (0.50) no salt 5.00",
    );
    await page.getByPlaceholder(/Search order/).fill("");
    await showing("of 30 entries");
  }, 60_000);

  it("refunds an order after the negative balance is confirmed, once", async () => {
    // Today's orders share one time: the sale is found by its tile, not by its page.
    await page.getByTestId("count-completed").click();
    await showing("Showing 1 to 1 of 1 entries");
    const row = page.getByTestId("order-row").filter({ hasText: refundable });
    await row.getByRole("button", { name: "Actions" }).click();
    await page.getByRole("menuitem", { name: "Refund" }).click();
    const dialog = page.getByTestId("refund-dialog");
    await dialog.getByTestId("refund-amount").filter({ hasText: "25" }).waitFor();
    await dialog.getByTestId("refund-pin").fill("24x68");
    await dialog.getByRole("button", { name: "Confirm Refund" }).click();
    const ask = page.getByTestId("refund-negative");
    await ask.getByText(/resulting balance: .*-?15/).waitFor();
    expect(
      (await suite.root.collection("cash_registers").getOne(registers.Front)).current_balance,
    ).toBe(10);
    await ask.getByRole("button", { name: "Continue" }).click();
    await toastText(page, /Refund complete/);
    const stored = await suite.root
      .collection("orders")
      .getFirstListItem(`order_number = "${refundable}"`);
    expect([stored.status, stored.payment_status]).toEqual(["refunded", "refunded"]);
    expect(
      (await suite.root.collection("cash_registers").getOne(registers.Front)).current_balance,
    ).toBe(-15);
  }, 60_000);

  it("validates the selected orders once the code is typed back", async () => {
    await page.getByTestId("count-pending").click();
    // The selection outlives the search that finds each order.
    for (const id of pending) {
      const number = (await suite.root.collection("orders").getOne(id)).order_number;
      await page.getByPlaceholder(/Search order/).fill(number);
      await showing("Showing 1 to 1 of 1 entries");
      await page.getByTestId("order-row").filter({ hasText: number }).getByRole("checkbox").click();
    }
    const bar = page.getByTestId("batch-bar");
    await bar.getByText("2").first().waitFor();
    await bar.getByRole("button", { name: "Validate" }).click();
    const dialog = page.getByTestId("batch-dialog");
    const code = (await dialog.getByTestId("batch-code").textContent())!.trim();
    expect(code).toMatch(/^[1-9]\d{3}$/);
    const confirm = dialog.getByRole("button", { name: "Confirm" });
    await dialog.getByTestId("batch-code-input").fill("0000");
    expect(await confirm.isDisabled()).toBe(true);
    await dialog.getByTestId("batch-code-input").fill(code);
    await confirm.click();
    await toastText(page, "2 orders marked as completed and paid.");
    for (const id of pending)
      expect(await suite.root.collection("orders").getOne(id)).toMatchObject({
        status: "completed",
        payment_status: "paid",
        amount_paid: 5,
      });
    expect(
      (await suite.root.collection("cash_registers").getOne(registers.Front)).current_balance,
    ).toBe(-5);
  }, 60_000);
});

describe("the order page", () => {
  it("offers the payment edit with the rest and shows the trail", async () => {
    const order = await chef.collection("orders").create({
      items: [{ id: "p1", name: "Couscous", quantity: 2, basePrice: 50, totalPrice: 100 }],
      subtotal: 100,
      total: 100,
      status: "served",
      payment_status: "unpaid",
      source: "POS",
      order_type: "dine-in",
      timestamp: new Date().toISOString(),
    });
    await chef.send("/api/orders/edit-payment", {
      method: "POST",
      body: {
        orderId: order.id,
        payments: [{ method: "cash", amount: 40, registerId: registers.Sales }],
        tip: 0,
        isTerm: false,
        dueDate: "",
        expectedAmountPaid: 0,
        pin: "",
      },
    });
    await page.goto(new URL(`/orders/view?id=${order.id}`, page.url()).toString());
    await page.getByTestId("order-view").waitFor();
    const pay = page.getByTestId("pay-button");
    await pay.filter({ hasText: /EDIT PAYMENT · 60[.,]00/ }).waitFor();
    await pay.click();
    const pin = page.getByTestId("payment-pin-dialog");
    const next = pin.getByRole("button", { name: "Continue" });
    expect(await next.isDisabled()).toBe(true);
    await pin.getByPlaceholder("Security PIN").fill("2468");
    await next.click();
    await page.getByRole("dialog").filter({ hasNotText: "Confirm payment edit" }).first().waitFor();
    await page.keyboard.press("Escape");

    await page.getByRole("tab", { name: "Audit History" }).click();
    const entries = page.getByTestId("audit-entry");
    await entries.filter({ hasText: "Payment Edited" }).waitFor();
    await entries.filter({ hasText: "Order Created" }).waitFor();
    await entries.filter({ hasText: "Payment Edited" }).click();
    await page
      .getByTestId("audit-field")
      .filter({ hasText: /Amount paid.*0[.,]00.*→ .*40[.,]00/ })
      .waitFor();

    await page.getByTestId("audit-filters").click();
    await page.getByRole("combobox", { name: "Action" }).click();
    await page.getByRole("option", { name: "Payment Edited" }).click();
    await entries.filter({ hasText: "Order Created" }).waitFor({ state: "detached" });
    await entries.filter({ hasText: "Payment Edited" }).waitFor();
    await page.getByTestId("audit-search").fill("no such summary");
    await page.getByText("No audit history for this order yet.").waitFor();
  }, 60_000);
});

describe("the order page's edit mode", () => {
  it("writes each line change at once and the order fields on Save", async () => {
    const order = await chef.collection("orders").create({
      items: [
        {
          cartId: "c1",
          id: "p1",
          name: "Couscous",
          quantity: 1,
          basePrice: 20,
          totalPrice: 20,
          kitchenStatus: "sent",
          sentQuantity: 1,
        },
        { cartId: "c2", id: "p2", name: "Tea", quantity: 1, basePrice: 5, totalPrice: 5 },
      ],
      subtotal: 25,
      total: 25,
      status: "served",
      payment_status: "unpaid",
      source: "POS",
      order_type: "dine-in",
      timestamp: new Date().toISOString(),
    });
    const stored = () => suite.root.collection("orders").getOne(order.id);
    const until = async (check: (o: Record<string, unknown>) => boolean) => {
      for (let i = 0; i < 50 && !check(await stored()); i++)
        await new Promise((r) => setTimeout(r, 100));
      expect(check(await stored())).toBe(true);
    };
    await page.goto(new URL(`/orders/view?id=${order.id}`, page.url()).toString());
    await page.getByTestId("print-history").getByText("No prints recorded").waitFor();
    await page.getByTestId("edit-order").click();
    await page.getByTestId("invoice-preview").waitFor({ state: "detached" });

    const lines = page.getByTestId("order-line");
    await page.getByTestId("add-item").click();
    await page.getByTestId("add-item-dialog").getByPlaceholder("Search products...").fill("har");
    await page.getByTestId("add-item-product").filter({ hasText: "Harira" }).click();
    await toastText(page, "Harira added and synced.");
    await until((o) => (o.items as { isNew?: boolean }[])[2]?.isNew === true);
    await lines.filter({ hasText: "Harira" }).getByTestId("line-minus").click();
    await until((o) => (o.items as unknown[]).length === 2);
    await lines.filter({ hasText: "Couscous" }).getByTestId("line-plus").click();
    await until((o) => (o.items as { quantity: number }[])[0].quantity === 2);
    // Tea is a line of one: its minus is the bin.
    await lines.filter({ hasText: "Tea" }).getByTestId("line-minus").click();
    await until((o) => (o.items as unknown[]).length === 1 && o.subtotal === 40);
    expect((await stored()).updatedBy).toMatch(/^chef:[^:]+:order_edit$/);

    await page.getByTestId("edit-discount").fill("5");
    await page.getByTestId("edit-tax").fill("2");
    await page.getByTestId("edit-tip").fill("1");
    await page
      .getByTestId("summary-total")
      .filter({ hasText: /37[.,]00/ })
      .waitFor();
    expect((await stored()).total).toBe(40);
    await page.getByTestId("edit-save").click();
    await toastText(page, "Order updated successfully");
    await page.getByTestId("orders-page").waitFor();
    expect(await stored()).toMatchObject({ subtotal: 40, discount: 5, tax: 2, tip: 1, total: 37 });
  }, 60_000);

  it("a note saved over a payment another terminal took goes on the paid order, and the payment stays", async () => {
    const order = await chef.collection("orders").create({
      items: [{ cartId: "c1", id: "p1", name: "Tea", quantity: 1, basePrice: 6, totalPrice: 6 }],
      subtotal: 6,
      total: 6,
      status: "served",
      payment_status: "unpaid",
      source: "POS",
      order_type: "dine-in",
      timestamp: new Date().toISOString(),
    });
    await page.goto(new URL(`/orders/view?id=${order.id}`, page.url()).toString());
    await page.getByTestId("edit-order").click();
    await page.getByTestId("invoice-preview").waitFor({ state: "detached" });
    await page.getByTestId("edit-note").fill("no sugar");
    // A second client takes the payment while the editor is open.
    const other = await memberClient(suite.server.url, ADMIN);
    await other.send("/api/orders/pay-held", {
      method: "POST",
      body: { orderId: order.id, method: "cash", registerId: registers.Sales, note: "" },
    });
    // The editor follows the order: the payment, and the completion it brought, come into the
    // working copy beside the typed note.
    await page
      .getByTestId("summary-paid")
      .filter({ hasText: /6[.,]00/ })
      .waitFor();
    await expect.poll(() => page.getByTestId("edit-note").inputValue()).toBe("no sugar");
    // Only the note was this editor's: it goes on the order as paid, which keeps its payment.
    await page.getByTestId("edit-save").click();
    await toastText(page, "Order updated successfully");
    expect(await suite.root.collection("orders").getOne(order.id)).toMatchObject({
      status: "completed",
      payment_status: "paid",
      amount_paid: 6,
      note: "no sugar",
    });
  }, 60_000);

  it("folds the summary into a sheet on a narrow screen", async () => {
    const order = await chef.collection("orders").create({
      items: [{ cartId: "c1", id: "p1", name: "Soup", quantity: 1, basePrice: 7, totalPrice: 7 }],
      subtotal: 7,
      total: 7,
      status: "pending",
      source: "POS",
      timestamp: new Date().toISOString(),
    });
    const wide = page.viewportSize();
    await page.setViewportSize({ width: 390, height: 800 });
    try {
      await page.goto(new URL(`/orders/view?id=${order.id}`, page.url()).toString());
      await page
        .getByTestId("summary-bar-total")
        .filter({ hasText: /7[.,]00/ })
        .waitFor();
      expect(await page.getByTestId("order-summary").count()).toBe(0);
      await page.getByTestId("summary-open").click();
      await page.getByTestId("order-summary").waitFor();
      await page.keyboard.press("Escape");
      await page.getByTestId("order-summary").waitFor({ state: "detached" });
    } finally {
      if (wide) await page.setViewportSize(wide);
    }
  }, 60_000);
});

describe("the held-order recovery", () => {
  it("completes every held order into the chosen register", async () => {
    await open();
    await page.getByTestId("recovery-open").click();
    const wizard = page.getByTestId("recovery-wizard");
    const held = await suite.root.collection("orders").getList(1, 1, {
      filter:
        'payment_status != "paid" && status != "cancelled" && status != "refunded" && is_term_payment != true',
    });
    await wizard
      .getByTestId("recovery-summary")
      .filter({ hasText: String(held.totalItems) })
      .waitFor();
    await wizard.getByRole("button", { name: "Next" }).click();
    await wizard.getByText("Complete all held orders").click();
    await wizard.getByRole("button", { name: "Next" }).click();
    await wizard.getByRole("button", { name: /^Sales/ }).click();
    await wizard.getByRole("button", { name: "Next" }).click();
    for (const digit of "1111")
      await wizard.getByRole("button", { name: digit, exact: true }).click();
    await wizard.getByRole("button", { name: "Execute" }).click();
    await wizard.getByTestId("recovery-error").filter({ hasText: "Incorrect PIN." }).waitFor();
    for (const digit of "2468")
      await wizard.getByRole("button", { name: digit, exact: true }).click();
    await wizard.getByRole("button", { name: "Execute" }).click();
    await wizard
      .getByTestId("recovery-done")
      .filter({ hasText: `${held.totalItems} processed, 0 failed` })
      .waitFor({ timeout: 30_000 });
    const left = await suite.root.collection("orders").getList(1, 1, {
      filter:
        'payment_status != "paid" && status != "cancelled" && status != "refunded" && is_term_payment != true',
    });
    expect(left.totalItems).toBe(0);
    await wizard.getByRole("button", { name: "Close" }).first().click();
  }, 90_000);
});

describe("in Arabic", () => {
  it("draws the desk right to left", async () => {
    await switchLanguage(page, "ar");
    await open();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.getByText("الطلبات").first().waitFor();
    await page.getByText("تصدير CSV").waitFor();
  });
});
