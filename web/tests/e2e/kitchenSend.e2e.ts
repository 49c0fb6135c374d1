// The till's kitchen sends across terminals against our own data server, each terminal in its
// own browser context: a fresh setup whose kitchen printer is added in Settings, a station made
// on the owner's terminal, a product edited there that follows its category, a quantity raised
// while a send is on its way, and the data server stopped and started under the till. The
// kitchen printer is a loopback socket the till's host stand-in writes to; the owner's kitchen
// display shows the cards.
import type { Page } from "playwright-core";
import type { RecordModel } from "pocketbase";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { browserSuite, toastText } from "./browserSuite";
import { drinksCategory } from "./dataServer";
import { forwardTcpPrinting, startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createAdministrator, openTillTerminal, type Account } from "./session";

const OWNER: Account = { name: "owner", password: "owner-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };
/** Long enough for a realtime change to reach the other terminal on loopback. */
const REALTIME_MS = 1_500;

let printer: LoopbackPrinter;
let till: Page;
let owner: Page;
let kds: Page;
let printerId = "";
/** Order writes of the till refused as stale: none, as no other terminal writes its orders. */
const tillStale: string[] = [];
/** While set, the kitchen printer takes its job only once the test lets it. */
let printerHeld: Promise<void> | null = null;

/** The cashier at a client terminal's till, lines of the same product merging. */
const openTill = () =>
  openTillTerminal(
    suite.browser,
    suite.server.url,
    CASHIER,
    { autoMergeCartItems: true },
    (context) => forwardTcpPrinting(context, async () => printerHeld),
  );

const ownerPage = (path: string, selector: string) =>
  suite.open(path, selector, { viewport: { width: 1400, height: 900 } });

async function addLine(name: string) {
  await till.locator('[data-testid="till-product"]', { hasText: name }).click();
  await till.getByTestId("cart-line").filter({ hasText: name }).waitFor();
}

/** A new order: the cart's order is put on hold. */
async function newOrder() {
  await till.getByTestId("cart-hold").click();
  await till.getByTestId("cart-line").first().waitFor({ state: "detached" });
}

const cards = () => suite.root.collection("kitchen_dispatches").getFullList({ sort: "created" });
const orders = () => suite.root.collection("orders").getFullList({ sort: "created" });

/** The kitchen card written after the `before` cards, once it is there. */
async function nextCard(before: number): Promise<RecordModel> {
  await expect.poll(async () => (await cards()).length, { timeout: 10_000 }).toBe(before + 1);
  return (await cards())[before];
}

/** The texts of the next ticket the kitchen printer received. */
async function nextTicket(): Promise<string> {
  return printedTexts(decodeEscPos(await printer.nextJob())).join("\n");
}

const onDisplay = (card: RecordModel) =>
  kds.locator(`[data-card-id="${card.id}"]`).waitFor({ timeout: 15_000 });

const suite = browserSuite(
  {
    admin: OWNER,
    seed: async (root) => {
      await createAdministrator(root, CASHIER);
      // Nothing routed anywhere: no kitchen printer, no station, categories without a route.
      const soups = await root
        .collection("categories")
        .create({ name: "Soups", icon: "Soup", is_active: true, sort_order: 0 });
      const drinks = await drinksCategory(root, 1);
      for (const [name, category, price] of [
        ["Harira", soups.id, 3],
        ["Fresh Juice", drinks.id, 2.5],
        ["Mint Tea", drinks.id, 1.5],
      ] as const)
        await root.collection("products").create({ name, price, category, is_active: true });
    },
  },
  120_000,
);
beforeAll(async () => {
  printer = await startLoopbackPrinter();
  till = await openTill();
  till.on("response", (answer) => {
    if (answer.status() === 409 && answer.url().includes("/api/collections/orders/"))
      tillStale.push(answer.url());
  });
  owner = await ownerPage("/settings/pos?tab=kitchen", '[data-testid="settings-section-kitchen"]');
  kds = await ownerPage("/kds", '[data-testid="kds-new"]');
}, 120_000);
afterEach(() => {
  // The till's own writes of one order go one after another: it never refuses itself.
  expect(tillStale.splice(0)).toEqual([]);
});
afterAll(() => printer?.close());

describe("kitchen sends across terminals", () => {
  it("a fresh setup: the kitchen printer added in Settings prints the first send and makes its card", async () => {
    await owner.getByTestId("add-kitchen-printer").click();
    const card = owner.getByTestId("kitchen-printer-card");
    await card.getByTestId("kitchen-printer-toggle").click();
    await card.getByTestId("kitchen-printer-name").fill("Hot Line");
    await card.getByRole("combobox", { name: "Connection" }).click();
    await owner.getByRole("option", { name: "Network", exact: true }).click();
    await card.getByTestId("kitchen-printer-ip").fill("127.0.0.1");
    await card.getByTestId("kitchen-printer-port").fill(String(printer.port));
    await card.getByTestId("kitchen-printer-name").focus();
    await expect
      .poll(async () => (await suite.root.collection("settings_printers").getFullList())[0])
      .toMatchObject({
        name: "Hot Line",
        connection: "network",
        ipAddress: "127.0.0.1",
        port: printer.port,
      });
    printerId = (await suite.root.collection("settings_printers").getFullList())[0].id;
    // The kitchen's first printer is its default station.
    await expect
      .poll(async () => (await suite.root.collection("kitchen_stations").getFullList())[0])
      .toMatchObject({ is_default: true, printer_id: printerId });
    await till.waitForTimeout(REALTIME_MS);

    await addLine("Harira");
    await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    await till.getByTestId("cart-kitchen").click();
    expect(await nextTicket()).toContain("Harira");
    const written = await nextCard(0);
    const [order] = await orders();
    expect(written).toMatchObject({ order_id: order.id, items: [{ name: "Harira" }] });
    await onDisplay(written);
    await expect
      .poll(async () => (await orders())[0].items[0])
      .toMatchObject({ sentQuantity: 1, kitchenStatus: "sent" });
  }, 90_000);

  it("a station made on the owner's terminal takes the till's next send, without a sign-in", async () => {
    await owner.locator('[role="tab"][data-tab="kds"]').click();
    await owner.getByTestId("new-station").click();
    await owner.getByTestId("station-name").fill("Bar");
    await owner.getByTestId("station-code").fill("BAR");
    await owner.getByRole("combobox", { name: "Linked Printer" }).click();
    await owner.getByRole("option", { name: "Hot Line", exact: true }).click();
    await owner.getByTestId("station-default").click();
    await owner.getByTestId("station-save").click();
    await owner.getByTestId("station-row").filter({ hasText: "BAR" }).waitFor();
    await expect
      .poll(async () =>
        (await suite.root.collection("kitchen_stations").getFullList())
          .filter((s) => s.is_default)
          .map((s) => s.code),
      )
      .toEqual(["BAR"]);
    await till.waitForTimeout(REALTIME_MS);

    const before = (await cards()).length;
    await addLine("Fresh Juice");
    await till.getByTestId("cart-kitchen").click();
    const written = await nextCard(before);
    expect(written.items).toMatchObject([{ name: "Fresh Juice", stationLabel: "BAR" }]);
    expect(await nextTicket()).toContain("Fresh Juice");
    await onDisplay(written);
  }, 90_000);

  it("a product that follows its category, edited and saved, reaches that station's display and printer", async () => {
    const cold = await suite.root.collection("kitchen_stations").create({
      name: "Cold",
      code: "COLD",
      active: true,
      is_default: false,
      display_order: 2,
      printer_id: printerId,
    });
    const salads = await suite.root.collection("categories").create({
      name: "Salads",
      icon: "Salad",
      is_active: true,
      sort_order: 2,
      stationId: cold.id,
    });
    const fattoush = await suite.root
      .collection("products")
      .create({ name: "Fattoush", price: 4, category: salads.id, is_active: true });

    const products = await ownerPage("/products", '[data-testid="products-page"]');
    await products.getByRole("button", { name: "Edit Fattoush" }).click();
    const editor = products.getByTestId("product-editor");
    await products.getByTestId("editor-price").fill("4.5");
    await products.getByTestId("editor-save").click();
    await editor.waitFor({ state: "detached" });
    await toastText(products, "Product updated successfully");
    const saved = await suite.root.collection("products").getOne(fattoush.id);
    expect([saved.price, saved.kitchen_printer_id]).toEqual([4.5, ""]);
    await till.waitForTimeout(REALTIME_MS);

    const before = (await cards()).length;
    await addLine("Fattoush");
    await till.getByTestId("cart-kitchen").click();
    const written = await nextCard(before);
    expect(written.items).toMatchObject([{ name: "Fattoush", stationLabel: "COLD" }]);
    expect(await nextTicket()).toContain("Fattoush");
    await onDisplay(written);
  }, 90_000);

  it("a quantity raised while the send is on its way keeps the rest pending", async () => {
    await newOrder();
    await addLine("Mint Tea");
    await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    let letPrint = () => {};
    printerHeld = new Promise<void>((resolve) => (letPrint = resolve));
    const before = (await cards()).length;
    await till.getByTestId("cart-kitchen").click();
    const written = await nextCard(before);
    // The card is written; the ticket is still on its way while the cashier adds a second tea.
    await till.locator('[data-testid="till-product"]', { hasText: "Mint Tea" }).click();
    await till
      .getByTestId("cart-line-total")
      .filter({ hasText: /3[.,]00/ })
      .waitFor();
    letPrint();
    printerHeld = null;
    expect(await nextTicket()).toContain("Mint Tea");
    expect(written.items).toMatchObject([{ name: "Mint Tea", quantity: 1 }]);
    await expect
      .poll(async () => (await orders()).at(-1)?.items, { timeout: 10_000 })
      .toMatchObject([
        { name: "Mint Tea", quantity: 2, sentQuantity: 1, kitchenStatus: "pending" },
      ]);
    // The rest goes with the next press, and only the rest.
    await till.getByTestId("cart-kitchen").click();
    expect((await nextCard(before + 1)).items).toMatchObject([{ name: "Mint Tea", quantity: 1 }]);
    expect(await nextTicket()).toContain("Mint Tea");
    await expect
      .poll(async () => (await orders()).at(-1)?.items[0])
      .toMatchObject({ quantity: 2, sentQuantity: 2, kitchenStatus: "sent" });
  }, 90_000);

  it("the data server stopped and started under the till: marked offline, every line saved on its return, the send's card on the display", async () => {
    await newOrder();
    await addLine("Harira");
    await till.getByTestId("cart-order-number").filter({ hasText: /\d/ }).waitFor();
    const orderId = (await orders()).at(-1)!.id;
    const before = (await cards()).length;

    await suite.server.halt();
    await till.getByTestId("offline-banner").waitFor({ timeout: 5_000 });
    await addLine("Fresh Juice");
    await till.getByTestId("cart-kitchen").click();
    // The printer took the lines: they count as sent; the card waits for the data server.
    const ticket = await nextTicket();
    expect(ticket).toContain("Harira");
    expect(ticket).toContain("Fresh Juice");
    await addLine("Mint Tea");

    await suite.server.resume();
    await till.getByTestId("offline-banner").waitFor({ state: "detached", timeout: 5_000 });
    await expect
      .poll(
        async () =>
          ((await suite.root.collection("orders").getOne(orderId)).items as RecordModel[]).map(
            (l) => [l.name, l.sentQuantity ?? 0],
          ),
        { timeout: 10_000 },
      )
      .toEqual([
        ["Harira", 1],
        ["Fresh Juice", 1],
        ["Mint Tea", 0],
      ]);
    const written = await nextCard(before);
    expect(written).toMatchObject({ order_id: orderId });
    expect(written.items.map((l: RecordModel) => l.name)).toEqual(["Harira", "Fresh Juice"]);
    await onDisplay(written);
  }, 120_000);
});
