// An order followed from the kitchen to the hand-over across terminals, each page in its own
// browser context against our own data server: the kitchen display, the queue board and the
// pickup board. The "till" here is a signed-in SDK client writing the order and its kitchen
// card as the till's Send does.
import type { Browser, Page } from "playwright-core";
import PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "./dataServer";
import { launchBrowser, switchLanguage } from "./harness";
import { createAdministrator, createMember, signInOnDashboard, type Account } from "./session";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const CHEF: Account = { name: "chef", password: "chef-password-1" };
const WAITER: Account = { name: "waiter", password: "waiter-password-1" };

let browser: Browser;
let server: DataServer | undefined;
let root: PocketBase;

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
  const { page, goto, shown } = await signInOnDashboard(browser, server!.url, account);
  await page.addInitScript(recordSound);
  await goto(path);
  await shown(selector);
  return page;
}

const chimes = (page: Page) =>
  page.evaluate(() => (window as unknown as { __chimes: number }).__chimes);
const spoken = (page: Page) =>
  page.evaluate(() => (window as unknown as { __spoken: string[] }).__spoken);
const toastShown = (page: Page, text: string) =>
  page.locator('[data-testid="toaster"] [role="status"]', { hasText: text }).first().waitFor();

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  root = await server.superuserClient();
  await createAdministrator(root, CHEF);
  await createMember(root, WAITER, "waiter");
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

describe("kitchen, queue and pickup boards", () => {
  it("follow a sent order from its card to the hand-over", async () => {
    const kds = await openBoard(CHEF, "/kds", '[data-testid="kds-new"]');
    const queue = await openBoard(CHEF, "/queue", '[data-testid="queue-ready"]');
    const pickup = await openBoard(CHEF, "/pickup", "text=Pickup Station");

    const till = new PocketBase(server!.url);
    await till
      .collection("users")
      .authWithPassword(`${CHEF.name}@staff.quenzo.local`, CHEF.password);
    const order = await till.collection("orders").create({
      status: "sent_to_kitchen",
      order_type: "takeaway",
      source: "POS",
      payment_status: "paid",
      total: 9,
      amount_paid: 9,
      queue_number: "auto",
      timestamp: new Date().toISOString(),
      items: [{ cartId: "c1", name: "Falafel Wrap", quantity: 2 }],
    });
    expect(order.queue_number).toMatch(/^\d{3}$/);
    await till.collection("kitchen_dispatches").create({
      dispatch_batch_id: `DSP-${Date.now()}-abcdef`,
      order_id: order.id,
      order_number: order.order_number,
      order_type: "takeaway",
      items: [{ cartId: "c1", name: "Falafel Wrap", quantity: 2 }],
      status: "new",
      source: "POS",
      archived: false,
      timestamp: new Date().toISOString(),
    });

    const newColumn = kds.getByTestId("kds-new");
    await newColumn.getByText(`#${order.order_number}`).waitFor();
    await toastShown(kds, "New Kitchen Ticket");
    expect(await chimes(kds)).toBeGreaterThan(0);
    await queue.getByTestId("queue-preparing").getByText(order.queue_number).waitFor();

    await newColumn.getByRole("button", { name: "Start", exact: true }).click();
    const preparing = kds.getByTestId("kds-preparing");
    await preparing.getByText(`#${order.order_number}`).waitFor();
    await preparing.getByRole("button", { name: "Ready", exact: true }).click();
    await preparing.getByText(`#${order.order_number}`).waitFor({ state: "detached" });

    await queue.getByTestId("queue-ready").getByText(order.queue_number).waitFor();
    await expect
      .poll(() => spoken(queue), { timeout: 5000 })
      .toContain(`Order number ${order.queue_number} is ready for pickup`);

    const card = pickup.locator(`[data-order-id="${order.id}"]`);
    await card.getByRole("button", { name: "Handoff", exact: true }).click();
    await toastShown(pickup, "Pickup Confirmed");
    await card.waitFor({ state: "detached" });
    expect((await root.collection("orders").getOne(order.id)).status).toBe("completed");
    await expect
      .poll(
        async () =>
          (
            await root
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
    const { page, goto } = await signInOnDashboard(browser, server!.url, WAITER);
    await goto("/kds");
    await page.getByRole("heading", { name: "Access Denied" }).waitFor();
    await page.getByRole("button", { name: "Back" }).waitFor();
    expect(await page.getByTestId("kds-new").count()).toBe(0);
  }, 90_000);
});
