// Two tills through an outage, against our own data server stopped and started under them: A is
// the server terminal, B a client terminal, each in its own browser context (its device store
// in the context's page storage, so a reload is a restart of that terminal). Their kitchen
// tickets go to a loopback printer; the owner's kitchen display and order desk watch the cards
// and orders.
import type { BrowserContext, Page, Route } from "playwright-core";
import type { RecordModel } from "pocketbase";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { browserSuite, toastText } from "./browserSuite";
import { openPage } from "./harness";
import { clientTerminalSeed, installHostStandIn } from "./hostStandIn";
import { forwardTcpPrinting, startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createAdministrator, signInOnForm, type Account } from "./session";

const OWNER: Account = { name: "owner", password: "owner-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };
/** How soon the banner must tell a stopped server, and how long a quiet one is watched. */
const BANNER_MS = 5_000;

let printer: LoopbackPrinter;
let a: Page;
let b: Page;

/** The host stand-in of the server terminal: its data server is its own. */
function serverTerminalHost(context: BrowserContext) {
  return context.addInitScript(() => {
    const host = (window as unknown as { __QUENZO__?: { invoke: Function } }).__QUENZO__;
    if (!host) return;
    const invoke = host.invoke;
    host.invoke = async (command: string, args: unknown) =>
      command === "get_server_mode" ? true : invoke(command, args);
  });
}

/** The cashier at the till of terminal A (the server terminal) or B (a client terminal). */
async function openTill(kind: "server" | "client"): Promise<Page> {
  const watched = await openPage(suite.browser);
  const { page, goto, shown } = watched;
  await page.setViewportSize({ width: 1280, height: 900 });
  const seed = clientTerminalSeed(suite.server.url, { autoMergeCartItems: true });
  if (kind === "server") seed.app_mode = JSON.stringify("server");
  await installHostStandIn(page.context(), { printers: "[]", seed });
  if (kind === "server") await serverTerminalHost(page.context());
  await forwardTcpPrinting(page.context());
  await goto("/");
  await signInOnForm(watched, CASHIER);
  await goto("/pos");
  await shown('[data-testid="till-product"] >> nth=0');
  return page;
}

/** Whether the offline banner is shown at any moment while `during` runs. */
async function bannerShownDuring(page: Page, during: () => Promise<unknown>): Promise<boolean> {
  await page.evaluate(() => {
    const w = window as unknown as { __bannerSeen: boolean; __bannerWatch: MutationObserver };
    w.__bannerSeen = false;
    w.__bannerWatch = new MutationObserver(() => {
      if (document.querySelector('[data-testid="offline-banner"]')) w.__bannerSeen = true;
    });
    w.__bannerWatch.observe(document.body, { childList: true, subtree: true });
  });
  await during();
  return page.evaluate(() => {
    const w = window as unknown as { __bannerSeen: boolean; __bannerWatch: MutationObserver };
    w.__bannerWatch.disconnect();
    return w.__bannerSeen;
  });
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function addLine(page: Page, name: string) {
  await page.locator('[data-testid="till-product"]', { hasText: name }).click();
  await page.getByTestId("cart-line").filter({ hasText: name }).waitFor();
}

/** A new order on the cart: the one before is put on hold. */
async function newOrder(page: Page) {
  if ((await page.getByTestId("cart-line").count()) === 0) return;
  await page.getByTestId("cart-hold").click();
  await page.getByTestId("cart-line").first().waitFor({ state: "detached" });
}

const orders = () => suite.root.collection("orders").getFullList({ sort: "created" });
const cards = () => suite.root.collection("kitchen_dispatches").getFullList({ sort: "created" });
const linesOf = (order: RecordModel) => (order.items as { name: string }[]).map((l) => l.name);

/** The texts of the next `count` tickets the kitchen printer received, in any order. */
async function nextTickets(count: number): Promise<string[]> {
  const texts: string[] = [];
  for (let i = 0; i < count; i++)
    texts.push(printedTexts(decodeEscPos(await printer.nextJob())).join("\n"));
  return texts;
}

/** The data server stopped under both tills, until `during` is done; both see it go and come. */
async function outage(during: () => Promise<void>) {
  await suite.server.halt();
  try {
    for (const page of [a, b])
      await page.getByTestId("offline-banner").waitFor({ timeout: BANNER_MS });
    await during();
  } finally {
    await suite.server.resume();
  }
  for (const page of [a, b])
    await page.getByTestId("offline-banner").waitFor({ state: "detached", timeout: 15_000 });
}

const suite = browserSuite(
  {
    admin: OWNER,
    seed: async (root) => {
      await createAdministrator(root, CASHIER);
      printer = await startLoopbackPrinter();
      const hot = await root.collection("settings_printers").create({
        name: "Hot Line",
        type: "kitchen",
        connection: "network",
        ipAddress: "127.0.0.1",
        port: printer.port,
        isEnabled: true,
      });
      await root.collection("kitchen_stations").create({
        name: "Hot",
        code: "HOT",
        active: true,
        is_default: true,
        display_order: 1,
        printer_id: hot.id,
      });
      const soups = await root
        .collection("categories")
        .create({ name: "Soups", icon: "Soup", is_active: true, sort_order: 0 });
      for (const [name, price] of [
        ["Harira", 3],
        ["Lentils", 2.5],
      ] as const)
        await root
          .collection("products")
          .create({ name, price, category: soups.id, is_active: true });
    },
  },
  120_000,
);
beforeAll(async () => {
  a = await openTill("server");
  b = await openTill("client");
}, 120_000);
afterAll(() => printer?.close());

describe("the offline banner", () => {
  it("stays down through a slow health answer and a save that got no answer, and tells a real stop within 5 s", async () => {
    // Two health answers in a row held past the probe's patience, then a save of B's order
    // that never reaches the server: a loaded machine, not an outage.
    let slow = 2;
    const slowHealth = async (route: Route) => {
      if (slow-- > 0) await wait(2_500);
      await route.continue().catch(() => {});
    };
    let dropped = 1;
    const dropSave = async (route: Route) => {
      if (dropped-- > 0) await route.abort("connectionreset");
      else await route.continue();
    };
    for (const page of [a, b]) {
      slow = 2;
      dropped = 1;
      await page.route("**/api/health", slowHealth);
      await page.route("**/api/collections/orders/records**", dropSave);
      const shown = await bannerShownDuring(page, async () => {
        await addLine(page, "Harira");
        await wait(BANNER_MS + 3_000);
      });
      await page.unroute("**/api/health", slowHealth);
      await page.unroute("**/api/collections/orders/records**", dropSave);
      expect(shown).toBe(false);
    }

    await suite.server.halt();
    try {
      const stopped = Date.now();
      await Promise.all(
        [a, b].map((page) => page.getByTestId("offline-banner").waitFor({ timeout: BANNER_MS })),
      );
      expect(Date.now() - stopped).toBeLessThan(BANNER_MS);
      expect(await a.getByTestId("offline-banner-message").innerText()).toContain(
        "this terminal's own data server stopped",
      );
      expect(await b.getByTestId("offline-banner-message").innerText()).toContain(
        "the data server is not answering",
      );
      // The top bar stays usable: the search at its top takes a click and the typing.
      await b.getByTestId("till-search").click();
      await b.getByTestId("till-search").fill("Har");
      const box = (await b.getByTestId("offline-banner").boundingBox())!;
      expect(box.y).toBeGreaterThan(100);
      await b.getByTestId("till-search").fill("");
    } finally {
      await suite.server.resume();
    }
    for (const page of [a, b])
      await page.getByTestId("offline-banner").waitFor({ state: "detached", timeout: BANNER_MS });
  }, 90_000);
});

describe("orders taken during an outage", () => {
  it("each terminal's order prints one reference on its ticket and card, and lands once with its number beside it", async () => {
    await Promise.all([newOrder(a), newOrder(b)]);
    const before = { orders: (await orders()).length, cards: (await cards()).length };
    const tickets: string[] = [];
    await outage(async () => {
      await addLine(a, "Harira");
      const printedOnly = toastText(a, "Printed; the display gets it when the connection is back");
      await a.getByTestId("cart-kitchen").click();
      await printedOnly;
      await addLine(b, "Lentils");
      await b.getByTestId("cart-kitchen").click();
      tickets.push(...(await nextTickets(2)));
    });
    const refs = tickets.map((text) => /OFFLINE [A-Z0-9]{4}/.exec(text)?.[0]);
    expect(tickets.every((text) => !text.includes("0000"))).toBe(true);
    expect(new Set(refs).size).toBe(2);

    await expect
      .poll(async () => (await cards()).length - before.cards, { timeout: 20_000 })
      .toBe(2);
    const landed = (await orders()).slice(before.orders);
    expect(landed).toHaveLength(2);
    for (const dish of ["Harira", "Lentils"]) {
      const order = landed.find((o) => linesOf(o).includes(dish))!;
      const ticket = tickets.find((text) => text.includes(dish))!;
      expect(order.order_number).toMatch(/#\d{4}$/);
      expect(ticket).toContain(order.offline_ref);
      const card = (await cards()).find((c) => c.order_id === order.id)!;
      expect(card.order_number).toBe(order.offline_ref);
    }

    // The kitchen display and the order desk show the number of the day with the reference.
    const kds = await suite.open("/kds", '[data-testid="kds-new"]', {
      viewport: { width: 1400, height: 900 },
    });
    const desk = await suite.open("/orders", '[data-testid="orders-page"]');
    for (const order of landed) {
      const card = (await cards()).find((c) => c.order_id === order.id)!;
      const shown = kds.locator(`[data-card-id="${card.id}"]`);
      await shown.getByTestId("card-offline-ref").filter({ hasText: order.offline_ref }).waitFor();
      expect(await shown.innerText()).toContain(order.order_number.split("#")[1]);
      expect(await shown.innerText()).not.toContain(card.id.slice(-4));
      await desk
        .locator(`[data-testid="order-row"][data-order="${order.order_number}"]`)
        .getByTestId("order-offline-ref")
        .filter({ hasText: order.offline_ref })
        .waitFor();
    }
    await Promise.all([kds.close(), desk.close()]);
  }, 120_000);

  it("the server terminal restarted during the outage with an order open: the order lands once when its server is back", async () => {
    await Promise.all([newOrder(a), newOrder(b)]);
    const before = (await orders()).length;
    await outage(async () => {
      await addLine(a, "Lentils");
      await addLine(a, "Harira");
      // A moment after the last tap (its save waits half a second for the next one), the
      // terminal restarts: the page and its memory are gone, the device's store is not.
      await a.waitForTimeout(1_500);
      await a.reload();
      await a.waitForLoadState("domcontentloaded");
    });
    // Back on its till, or asked to sign in again first: either way the kept order goes.
    const signIn = a.locator('[data-testid="signin-form"]');
    await a.locator('[data-testid="pos-page"], [data-testid="signin-form"]').first().waitFor();
    if (await signIn.isVisible())
      await signInOnForm(
        { page: a, shown: (sel: string) => a.locator(sel).waitFor() } as never,
        CASHIER,
      );
    await expect
      .poll(async () => (await orders()).slice(before).map(linesOf), { timeout: 20_000 })
      .toEqual([["Lentils", "Harira"]]);
    // Still once, after the delivery at sign-in and on the return have both run.
    await a.waitForTimeout(3_000);
    expect((await orders()).slice(before)).toHaveLength(1);
  }, 120_000);
});

describe("late kitchen cards", () => {
  it("keep their send time and are marked as printed during the outage; one whose order was cancelled meanwhile is dropped with a word on the till", async () => {
    await newOrder(b);
    await addLine(b, "Harira");
    await b.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    const cancelled = (await orders()).at(-1)!;
    const before = (await cards()).length;
    // Only B loses the data server: the others carry on, and cancel B's first order meanwhile.
    const unreachable = (route: Route) => route.abort("connectionrefused");
    await b.context().route("**/api/**", unreachable);
    let sentAt = 0;
    try {
      await b.getByTestId("offline-banner").waitFor({ timeout: BANNER_MS });
      sentAt = Date.now();
      await b.getByTestId("cart-kitchen").click();
      await newOrder(b);
      await addLine(b, "Lentils");
      await b.getByTestId("cart-kitchen").click();
      expect((await nextTickets(2)).join("\n")).toContain("Lentils");
      await suite.root.collection("orders").update(cancelled.id, { status: "cancelled" });
      await b.waitForTimeout(2_000);
    } finally {
      await b.context().unroute("**/api/**", unreachable);
    }
    const dropped = toastText(b, "the order was cancelled meanwhile");
    await b.getByTestId("offline-banner").waitFor({ state: "detached", timeout: 15_000 });
    await dropped;
    await expect.poll(async () => (await cards()).length, { timeout: 15_000 }).toBe(before + 1);
    const late = (await cards())[before];
    const lentils = (await orders()).find((o) => o.id === late.order_id)!;
    expect(linesOf(lentils)).toEqual(["Lentils"]);
    expect(late.printed_offline).toBe(true);
    // Its time is when it was sent, not when the server took it.
    const sent = new Date(late.timestamp).getTime();
    expect(sent).toBeGreaterThanOrEqual(sentAt - 1_000);
    expect(new Date(late.created).getTime() - sent).toBeGreaterThan(1_500);
    expect((await cards()).some((c) => c.order_id === cancelled.id)).toBe(false);

    const kds = await suite.open("/kds", '[data-testid="kds-new"]', {
      viewport: { width: 1400, height: 900 },
    });
    await kds.locator(`[data-card-id="${late.id}"]`).getByTestId("card-printed-offline").waitFor();
    await kds.close();
  }, 120_000);
});

describe("an order paid on another terminal", () => {
  it("is said on the till that had it open, its payment dialog closing, and its order page reads it again", async () => {
    await newOrder(b);
    await addLine(b, "Harira");
    await b.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    const open = (await orders()).at(-1)!;
    const view = await b.context().newPage();
    await view.goto(new URL(`/orders/view?id=${open.id}`, b.url()).toString());
    await view.getByTestId("pay-button").filter({ hasText: "Pay Now" }).waitFor();
    await b.getByTestId("cart-pay").click();
    await b.getByRole("dialog").waitFor();

    // Terminal A takes the payment.
    const said = toastText(b, "Paid on another terminal");
    await suite.root.collection("orders").update(open.id, {
      amount_paid: open.total,
      payment_status: "paid",
      status: "completed",
      updatedBy: "owner:terminal-a:%:0",
    });
    await said;
    await b.getByRole("dialog").waitFor({ state: "detached" });
    expect(await b.getByTestId("cart-line").count()).toBe(0);
    await view.getByTestId("pay-button").filter({ hasNotText: "Pay Now" }).waitFor();
    await view.close();
  }, 90_000);
});

describe("after the realtime stream comes back", () => {
  it("the kitchen display and the order desk show what was committed while their stream was down", async () => {
    const kds = await suite.open("/kds", '[data-testid="kds-new"]', {
      viewport: { width: 1400, height: 900 },
    });
    const desk = await suite.open("/orders", '[data-testid="orders-page"]');
    // Their stream drops with the server and stays away after it is back, while others write.
    const noStream = (route: Route) => route.abort("connectionrefused");
    for (const page of [kds, desk]) await page.context().route("**/api/realtime**", noStream);
    await suite.server.halt();
    await suite.server.resume();
    const order = await suite.root.collection("orders").create({
      order_type: "takeaway",
      items: [
        { cartId: "g1", id: "g1", name: "Gap Soup", quantity: 1, basePrice: 3, totalPrice: 3 },
      ],
      total: 3,
      status: "sent_to_kitchen",
      payment_status: "unpaid",
      source: "POS",
      timestamp: new Date().toISOString(),
    });
    const card = await suite.root.collection("kitchen_dispatches").create({
      order_id: order.id,
      order_number: order.order_number,
      items: [{ cartId: "g1", name: "Gap Soup", quantity: 1 }],
      status: "new",
      archived: false,
      source: "POS",
      timestamp: new Date().toISOString(),
    });
    await kds.waitForTimeout(1_500);
    expect(await kds.locator(`[data-card-id="${card.id}"]`).count()).toBe(0);
    for (const page of [kds, desk]) await page.context().unroute("**/api/realtime**", noStream);
    await kds.locator(`[data-card-id="${card.id}"]`).waitFor({ timeout: 20_000 });
    await desk
      .locator(`[data-testid="order-row"][data-order="${order.order_number}"]`)
      .waitFor({ timeout: 20_000 });
    await Promise.all([kds.close(), desk.close()]);
  }, 90_000);
});
