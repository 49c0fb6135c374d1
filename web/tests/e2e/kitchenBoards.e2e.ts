// An order followed from the kitchen to the hand-over across terminals, each page in its own
// browser context against our own data server: the kitchen display, the queue board and the
// pickup board. The order starts at a till terminal with the queue system on: a cashier rings
// up a takeaway and sends it to the kitchen.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { switchLanguage } from "./harness";
import { createAdministrator, createMember, openTillTerminal, type Account } from "./session";

const CHEF: Account = { name: "chef", password: "chef-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };
const WAITER: Account = { name: "waiter", password: "waiter-password-1" };

/** Counts the audio contexts the page opens and records what it speaks. */
function recordSound() {
  const w = window as unknown as { __chimes: number; __spoken: string[] };
  w.__chimes = 0;
  w.__spoken = [];
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(options?: AudioContextOptions) {
      super(options);
      w.__chimes += 1;
    }
  };
  const speak = (u: SpeechSynthesisUtterance) => void w.__spoken.push(u.text);
  if (window.speechSynthesis) window.speechSynthesis.speak = speak;
  else Object.defineProperty(window, "speechSynthesis", { value: { speak, cancel: () => {} } });
}

async function openBoard(account: Account, path: string, selector: string): Promise<Page> {
  const { page, goto, shown } = await suite.signIn({ account });
  await page.addInitScript(recordSound);
  await goto(path);
  await shown(selector);
  return page;
}

/** A till terminal whose own settings give orders sent to the kitchen a queue number. */
const openTill = () =>
  openTillTerminal(suite.browser, suite.server.url, CASHIER, {
    enableQueueSystem: true,
    autoAssignQueueNumber: true,
  });

const chimes = (page: Page) =>
  page.evaluate(() => (window as unknown as { __chimes: number }).__chimes);
const spoken = (page: Page) =>
  page.evaluate(() => (window as unknown as { __spoken: string[] }).__spoken);

const suite = browserSuite({
  admin: CHEF,
  seed: async (root) => {
    await createAdministrator(root, CASHIER);
    await createMember(root, WAITER, "waiter");
    const wraps = await root
      .collection("categories")
      .create({ name: "Wraps", icon: "Sandwich", is_active: true, sort_order: 0 });
    await root
      .collection("products")
      .create({ name: "Falafel Wrap", price: 4.5, category: wraps.id, is_active: true });
    await root
      .collection("kitchen_stations")
      .create({ name: "Hot", code: "HOT", active: true, is_default: true, display_order: 0 });
  },
});

describe("kitchen, queue and pickup boards", () => {
  it("follow a sent order from its card to the hand-over", async () => {
    const kds = await openBoard(CHEF, "/kds", '[data-testid="kds-new"]');
    const queue = await openBoard(CHEF, "/queue", '[data-testid="queue-ready"]');
    const pickup = await openBoard(CHEF, "/pickup", "text=Pickup Station");

    const till = await openTill();
    await till.getByTestId("order-type").click();
    await till.getByRole("button", { name: /Takeaway/ }).click();
    const wrap = till.locator('[data-testid="till-product"]', { hasText: "Falafel Wrap" });
    await wrap.click();
    await till.getByTestId("cart-line").filter({ hasText: "Falafel Wrap" }).waitFor();
    // The cart is on the data server once it shows its order number.
    await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    await till.getByTestId("cart-kitchen").click();
    await till.getByTestId("cart-kitchen").filter({ hasText: "All Sent" }).waitFor();

    // The status (and with it the queue number) is written just after the lines count as sent.
    await expect
      .poll(async () => (await suite.root.collection("orders").getFullList())[0]?.status)
      .toBe("sent_to_kitchen");
    const [order] = await suite.root.collection("orders").getFullList();
    expect(order).toMatchObject({ status: "sent_to_kitchen", order_type: "takeaway" });
    expect(order.items).toMatchObject([{ name: "Falafel Wrap", quantity: 1 }]);
    expect(order.queue_number).toMatch(/^\d{3}$/);
    const [dispatch] = await suite.root.collection("kitchen_dispatches").getFullList();
    expect(dispatch).toMatchObject({ order_id: order.id, status: "new" });

    const newColumn = kds.getByTestId("kds-new");
    await newColumn.getByText(order.order_number).waitFor();
    await toastText(kds, "New Kitchen Ticket");
    expect(await chimes(kds)).toBeGreaterThan(0);
    await queue.getByTestId("queue-preparing").getByText(order.queue_number).waitFor();

    await newColumn.getByRole("button", { name: "Start", exact: true }).click();
    const preparing = kds.getByTestId("kds-preparing");
    await preparing.getByText(order.order_number).waitFor();
    await preparing.getByRole("button", { name: "Ready", exact: true }).click();
    await preparing.getByText(order.order_number).waitFor({ state: "detached" });

    await queue.getByTestId("queue-ready").getByText(order.queue_number).waitFor();
    await expect
      .poll(() => spoken(queue), { timeout: 5000 })
      .toContain(`Order number ${order.queue_number} is ready for pickup`);

    const card = pickup.locator(`[data-order-id="${order.id}"]`);
    await card.getByRole("button", { name: "Handoff", exact: true }).click();
    // Nothing was paid at the till yet: the station asks before handing it over.
    await pickup.getByRole("button", { name: "Continue Pickup" }).click();
    await toastText(pickup, "Pickup Confirmed");
    await card.waitFor({ state: "detached" });
    expect((await suite.root.collection("orders").getOne(order.id)).status).toBe("completed");
    await expect
      .poll(
        async () =>
          (
            await suite.root
              .collection("kitchen_dispatches")
              .getFullList({ filter: `order_id = "${order.id}"` })
          )[0]?.archived,
      )
      .toBe(true);

    await switchLanguage(kds, "ar");
    await kds.getByTestId("kds-new").waitFor();
    expect(await kds.locator("[dir='rtl']").count()).toBeGreaterThan(0);
    await kds.getByText("تذاكر جديدة").waitFor();
  }, 240_000);

  it("denies the kitchen display to a member without kds.view", async () => {
    const { page, goto } = await suite.signIn({ account: WAITER });
    await goto("/kds");
    await page.getByRole("heading", { name: "Access Denied" }).waitFor();
    await page.getByRole("button", { name: "Back" }).waitFor();
    expect(await page.getByTestId("kds-new").count()).toBe(0);
  }, 90_000);
});
