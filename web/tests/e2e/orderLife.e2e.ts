// An order's life across terminals, each page in its own browser context against our own data
// server: a kitchen that prints only completes what is paid; Clear on a sent order cancels it and
// the display drops its card; a sale put on account leaves every other till at once; with a
// display, a paid takeaway stays on the queue and pickup boards until its hand-over, and lines
// paid before they were sent reach the display. Nothing leaves sight: a sale handed over before
// it was paid stays held, and a live order deleted elsewhere is said at once.
//
// The cases run in this order on one server: the kitchen counts as working from a display once
// its display has moved a card, which the sixth case does and the last one relies on.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { creditCustomer } from "./dataServer";
import { createAdministrator, memberClient, openTillTerminal, type Account } from "./session";

const CHEF: Account = { name: "chef", password: "chef-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };

let registerId = "";
let customerId = "";
let tableId = "";
let tableOrder = "";
let wrapId = "";

const suite = browserSuite({
  admin: CHEF,
  seed: async (root) => {
    await createAdministrator(root, CASHIER);
    const wraps = await root
      .collection("categories")
      .create({ name: "Wraps", icon: "Sandwich", is_active: true, sort_order: 0 });
    wrapId = (
      await root
        .collection("products")
        .create({ name: "Falafel Wrap", price: 4.5, category: wraps.id, is_active: true })
    ).id;
    await root
      .collection("kitchen_stations")
      .create({ name: "Hot", code: "HOT", active: true, is_default: true, display_order: 0 });
    registerId = (
      await root
        .collection("cash_registers")
        .create({ name: "Front", initial_balance: 0, is_active: true })
    ).id;
    customerId = (await creditCustomer(root)).id;
    const table = await root.collection("tables").create({ name: "T1", capacity: 4 });
    tableId = table.id;
    const seated = await root.collection("orders").create(seatedOrder());
    tableOrder = seated.id;
    await root.collection("tables").update(table.id, { status: "occupied", order_id: seated.id });
  },
});

/** A dine-in Falafel Wrap at the table, sent to the kitchen and not paid. */
function seatedOrder() {
  return {
    items: [wrapLine("t1", "sent")],
    order_type: "dine-in",
    status: "sent_to_kitchen",
    payment_status: "unpaid",
    source: "POS",
    subtotal: 4.5,
    total: 4.5,
    table_id: tableId,
    customer_id: customerId,
  };
}

function wrapLine(cartId: string, kitchenStatus: "sent" | "pending") {
  return {
    cartId,
    id: wrapId,
    name: "Falafel Wrap",
    quantity: 1,
    basePrice: 4.5,
    totalPrice: 4.5,
    kitchenStatus,
    sentQuantity: kitchenStatus === "sent" ? 1 : 0,
  };
}

/** Another terminal's checkout of the seated table's order, paid in cash or put on account. */
async function checkoutTable(term: boolean, key: string) {
  const cashier = await memberClient(suite.server.url, CASHIER);
  await cashier.send("/api/pos/checkout", {
    method: "POST",
    body: {
      checkoutId: key,
      orderId: tableOrder,
      create: false,
      order: { items: [wrapLine("t1", "sent")], subtotal: 4.5, total: 4.5, table_id: tableId },
      tenders: term ? [] : [{ method: "cash", amount: 4.5, registerId }],
      tip: 0,
      term,
      ...(term ? { dueDate: "2030-01-31" } : {}),
      registerId,
      customerId,
      promotionIds: [],
      sessionId: "other-till",
      texts: {},
    },
  });
}

const openTill = () =>
  openTillTerminal(suite.browser, suite.server.url, CASHIER, {
    enableQueueSystem: true,
    autoAssignQueueNumber: true,
  });

async function openBoard(path: string, selector: string): Promise<Page> {
  const { page, goto, shown } = await suite.signIn({ account: CHEF });
  await goto(path);
  await shown(selector);
  return page;
}

/** A takeaway Falafel Wrap rung up and sent to the kitchen; answers its order once sent. */
async function sendTakeaway(till: Page) {
  await till.getByTestId("order-type").click();
  await till.getByRole("button", { name: /Takeaway/ }).click();
  await till.locator('[data-testid="till-product"]', { hasText: "Falafel Wrap" }).click();
  await till.getByTestId("cart-line").filter({ hasText: "Falafel Wrap" }).waitFor();
  await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
  await till.getByTestId("cart-kitchen").click();
  await till.getByTestId("cart-kitchen").filter({ hasText: "All Sent" }).waitFor();
  const number = (await till.getByTestId("cart-order-number").textContent())?.match(/\d+$/)?.[0];
  let order: Record<string, any> | undefined;
  await expect
    .poll(async () => {
      order = (
        await suite.root.collection("orders").getFullList({
          filter: `order_type = "takeaway" && status = "sent_to_kitchen"`,
          sort: "-created",
        })
      )[0];
      return order?.order_number?.endsWith(number ?? "-");
    })
    .toBe(true);
  return order!;
}

/** 5 in cash on the payment dialog: the cart empties. */
async function payFive(till: Page) {
  await till.getByTestId("cart-pay").click();
  const dialog = till.getByRole("dialog");
  await dialog.getByRole("button", { name: "5", exact: true }).click();
  await dialog.getByRole("button", { name: /^Finalize/ }).click();
  await till.getByText("Cart is empty").waitFor();
}

const statusOf = async (id: string) =>
  (await suite.root.collection("orders").getOne(id)).status as string;
const cardsOf = (orderId: string) =>
  suite.root.collection("kitchen_dispatches").getFullList({ filter: `order_id = "${orderId}"` });

describe("an order's life on every terminal", () => {
  it("in a kitchen that only prints, a paid takeaway and a paid table order end completed", async () => {
    const till = await openTill();
    const takeaway = await sendTakeaway(till);
    await payFive(till);
    await expect.poll(() => statusOf(takeaway.id)).toBe("completed");
    expect((await cardsOf(takeaway.id)).map((c) => c.archived)).toEqual([true]);

    // The seated table's order, paid at another terminal.
    await checkoutTable(false, "printedtable001");
    const paid = await suite.root.collection("orders").getOne(tableOrder);
    expect([paid.status, paid.payment_status]).toEqual(["completed", "paid"]);
    await till.close();
  }, 180_000);

  it("Clear on a sent order cancels it, and the kitchen display drops its card", async () => {
    const kds = await openBoard("/kds", '[data-testid="kds-new"]');
    const till = await openTill();
    const order = await sendTakeaway(till);
    const card = kds.getByTestId("kds-new").getByText(order.order_number);
    await card.waitFor();
    await till.getByTestId("cart-clear").click();
    await till.getByRole("button", { name: "Confirm" }).click();
    await till.getByText("Cart is empty").waitFor();
    await card.waitFor({ state: "detached" });
    expect(await statusOf(order.id)).toBe("cancelled");
    await kds.close();
    await till.close();
  }, 180_000);

  it("a sale put on account leaves another till's held orders at once and frees its table", async () => {
    // A party's order at a table of its own, sent and owed, held at this till.
    tableId = (await suite.root.collection("tables").create({ name: "T2", capacity: 2 })).id;
    tableOrder = (await suite.root.collection("orders").create(seatedOrder())).id;
    await suite.root
      .collection("tables")
      .update(tableId, { status: "occupied", order_id: tableOrder });
    const till = await openTill();
    const held = till.getByTestId("cart-held-orders");
    await held.click();
    const dialog = till.getByTestId("held-orders");
    await dialog.locator(`[data-order-id="${tableOrder}"]`).waitFor();
    await till.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await checkoutTable(true, "accounttable001");
    const stored = await suite.root.collection("orders").getOne(tableOrder);
    expect([stored.status, stored.is_term_payment]).toEqual(["sent_to_kitchen", true]);
    expect((await suite.root.collection("tables").getOne(tableId)).status).toBe("available");
    // No reload: the other till's event closes it there.
    await held.click();
    await dialog.waitFor();
    await expect.poll(() => dialog.locator(`[data-order-id="${tableOrder}"]`).count()).toBe(0);
    await till.close();
  }, 180_000);

  it("a takeaway handed over before it was paid stays held, and the till takes its payment", async () => {
    const handedOver = await suite.root.collection("orders").create({
      items: [wrapLine("h1", "sent")],
      order_type: "takeaway",
      status: "completed",
      payment_status: "unpaid",
      source: "POS",
      subtotal: 4.5,
      total: 4.5,
    });
    const till = await openTill();
    await till.getByTestId("cart-held-orders").click();
    const dialog = till.getByTestId("held-orders");
    await dialog.getByTestId("held-tab-takeaway").click();
    const row = dialog.locator(`[data-order-id="${handedOver.id}"]`);
    await row.getByTestId("held-restore").click();
    await dialog.waitFor({ state: "detached" });
    await till.getByTestId("cart-line").filter({ hasText: "Falafel Wrap" }).waitFor();
    await payFive(till);
    await expect
      .poll(
        async () => (await suite.root.collection("orders").getOne(handedOver.id)).payment_status,
      )
      .toBe("paid");
    await till.close();
  }, 180_000);

  it("a live order deleted on another terminal is said at once, and its lines start a new order", async () => {
    const till = await openTill();
    const order = await sendTakeaway(till);
    await suite.root.collection("orders").delete(order.id);
    await toastText(till, "This order was removed on another terminal");
    await till.getByTestId("cart-line").filter({ hasText: "Falafel Wrap" }).waitFor();
    await expect
      .poll(
        async () =>
          (
            await suite.root
              .collection("orders")
              .getFullList({ filter: `order_type = "takeaway" && status = "pending"` })
          ).length,
      )
      .toBe(1);
    await till.close();
  }, 180_000);

  it("with a display, a paid takeaway stays on the queue and pickup boards until its hand-over", async () => {
    const kds = await openBoard("/kds", '[data-testid="kds-new"]');
    const queue = await openBoard("/queue", '[data-testid="queue-ready"]');
    const pickup = await openBoard("/pickup", "text=Pickup Station");
    const till = await openTill();
    const order = await sendTakeaway(till);
    const newColumn = kds.getByTestId("kds-new");
    await newColumn.getByText(order.order_number).waitFor();
    await newColumn.getByRole("button", { name: "Start", exact: true }).click();
    const preparing = kds.getByTestId("kds-preparing");
    await preparing.getByText(order.order_number).waitFor();

    // Paid at the counter while it cooks, as a pay-first counter does.
    await payFive(till);
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order.id)).payment_status)
      .toBe("paid");
    expect(await statusOf(order.id)).toBe("in_preparation");

    await preparing.getByRole("button", { name: "Ready", exact: true }).click();
    await queue.getByTestId("queue-ready").getByText(order.queue_number).waitFor();
    const pickupCard = pickup.locator(`[data-order-id="${order.id}"]`);
    await pickupCard.waitFor();
    expect(await statusOf(order.id)).toBe("ready");
    expect((await cardsOf(order.id)).map((c) => c.archived)).toEqual([false]);
    // Still called on the queue board after its removal delay has run out.
    await queue.waitForTimeout(6_000);
    expect(await queue.getByTestId("queue-ready").getByText(order.queue_number).count()).toBe(1);

    // Paid: the hand-over asks nothing.
    await pickupCard.getByRole("button", { name: "Handoff", exact: true }).click();
    await toastText(pickup, "Pickup Confirmed");
    await pickupCard.waitFor({ state: "detached" });
    await queue
      .getByTestId("queue-ready")
      .getByText(order.queue_number)
      .waitFor({ state: "detached" });
    expect(await statusOf(order.id)).toBe("completed");
    await expect.poll(async () => (await cardsOf(order.id)).map((c) => c.archived)).toEqual([true]);
    for (const page of [kds, queue, pickup, till]) await page.close();
  }, 240_000);

  it("a sale paid before its lines were sent puts them on the display, and the order waits for it", async () => {
    const kds = await openBoard("/kds", '[data-testid="kds-new"]');
    const till = await openTill();
    await till.getByTestId("order-type").click();
    await till.getByRole("button", { name: /Takeaway/ }).click();
    await till.locator('[data-testid="till-product"]', { hasText: "Falafel Wrap" }).click();
    await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    await payFive(till);
    let order: Record<string, any> | undefined;
    await expect
      .poll(async () => {
        order = (
          await suite.root
            .collection("orders")
            .getFullList({ filter: 'payment_status = "paid"', sort: "-created" })
        )[0];
        return (await cardsOf(order!.id)).length;
      })
      .toBe(1);
    await kds.getByTestId("kds-new").getByText(order!.order_number).waitFor();
    // The display will finish it: paid, it is not completed behind the kitchen's back.
    expect(await statusOf(order!.id)).toBe("sent_to_kitchen");
    await expect
      .poll(async () => (await suite.root.collection("orders").getOne(order!.id)).items[0])
      .toMatchObject({ kitchenStatus: "sent", sentQuantity: 1 });
    await kds.close();
    await till.close();
  }, 180_000);
});
