// The self-service kiosk in Chromium against our own data server: the kiosk's account orders a
// promoted product and gets a ticket whose QR code names its kiosk order; a cashier at the till
// scans that reference and approves it into the kitchen; an online order is accepted and another
// rejected through the host's cloud command.
import jsQR from "jsqr";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildDictionary, LANGUAGES, slots } from "../../i18n/slots";
import { defaultKioskSettings, defaultLocalSettings } from "../../settings/settingsDefaults";
import { browserSuite } from "./browserSuite";
import { openPage, type WatchedPage } from "./harness";
import { installHostStandIn } from "./hostStandIn";
import { sendEscposTcp, startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createKioskAndCashier, signInOnForm, type Account } from "./session";

const KIOSK: Account = { name: "kiosk", password: "kiosk-password-1" };
const CASHIER: Account = { name: "cashier", password: "cashier-password-1" };

let printer: LoopbackPrinter;
let kioskOrderId = "";
let kioskNumber = "";
let twoOff: { id: string };

function stamp(date = new Date()): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(date.getFullYear() % 100)}${two(date.getMonth() + 1)}${two(date.getDate())}`;
}

// After the stand-in's own script: printer bytes go to the test's socket, cloud requests are
// recorded and answered 200.
function forwardHostCommands(cloudOn: boolean) {
  const w = window as unknown as {
    __QUENZO__: { invoke: (c: string, a?: unknown) => unknown };
    __sendEscposTcp: (a: unknown) => Promise<null>;
    __cloudCalls: unknown[];
  };
  const answer = w.__QUENZO__.invoke;
  w.__cloudCalls = [];
  const cloud = {
    base_url: "https://cloud.test",
    enabled: true,
    has_key: true,
    connected: true,
    last_heartbeat: null,
    last_error: null,
    restaurant_status: "open",
    online_ordering_enabled: true,
    pending_orders: 0,
    pending_reservations: 0,
  };
  w.__QUENZO__.invoke = (command, args) => {
    if (command === "send_escpos_tcp") return w.__sendEscposTcp(args);
    if (command === "cloud_request") {
      w.__cloudCalls.push(args);
      return Promise.resolve({ status: 200, body: {} });
    }
    if (cloudOn && command === "get_server_mode") return Promise.resolve(true);
    if (cloudOn && command === "get_cloud_config") return Promise.resolve(cloud);
    return answer(command, args);
  };
}

/** A client terminal with a network receipt printer, signed in as `account`. */
async function terminal(account: Account, path: string, cloudOn = false): Promise<WatchedPage> {
  const watched = await openPage(suite.browser);
  const context = watched.page.context();
  await watched.page.setViewportSize({ width: 1280, height: 900 });
  await installHostStandIn(context, {
    printers: "[]",
    seed: {
      app_mode: JSON.stringify("client"),
      quenzo_mode_setup_completed: "true",
      pb_server_url: JSON.stringify(suite.server.url),
      quenzo_local_settings: JSON.stringify({
        escposPrinterType: "network",
        networkPrinterHost: "127.0.0.1",
        networkPrinterPort: printer.port,
      }),
    },
  });
  await context.exposeBinding("__sendEscposTcp", (_source, args) => sendEscposTcp(args));
  await context.addInitScript(forwardHostCommands, cloudOn);
  await watched.goto("/");
  await signInOnForm(watched, account);
  await watched.goto(path);
  return watched;
}

async function until<T>(what: string, probe: () => Promise<T | undefined | null | false>) {
  for (let waited = 0; waited < 10_000; waited += 100) {
    const value = await probe();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** What the QR reader finds in the GS v 0 rasters of the bytes, one picture at a time. */
function decodedRasters(bytes: Buffer): string[] {
  const found: string[] = [];
  for (let at = bytes.indexOf(RASTER); at >= 0; at = bytes.indexOf(RASTER, at + 1)) {
    const bytesPerRow = bytes[at + 4] | (bytes[at + 5] << 8);
    const rows = bytes[at + 6] | (bytes[at + 7] << 8);
    const width = bytesPerRow * 8;
    const data = new Uint8ClampedArray(width * rows * 4);
    for (let y = 0; y < rows; y++)
      for (let x = 0; x < width; x++) {
        const bit = (bytes[at + 8 + y * bytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
        const i = (y * width + x) * 4;
        data[i] = data[i + 1] = data[i + 2] = bit ? 0 : 255;
        data[i + 3] = 255;
      }
    const code = rows > 20 ? jsQR(data, width, rows) : null;
    if (code) found.push(code.data);
  }
  return found;
}
const RASTER = Buffer.from([0x1d, 0x76, 0x30, 0x00]);

const suite = browserSuite(
  {
    seed: async (root) => {
      await createKioskAndCashier(root, KIOSK, CASHIER);
      const soups = await root
        .collection("categories")
        .create({ name: "Soups", icon: "Soup", is_active: true, sort_order: 0 });
      await root.collection("products").create({
        name: "Lentil Soup",
        price: 10,
        category: soups.id,
        is_active: true,
      });
      await root
        .collection("kitchen_stations")
        .create({ name: "Hot", code: "HOT", active: true, is_default: true, display_order: 0 });
      twoOff = await root.collection("promotions").create({
        name: "Two off",
        type: "discount_fixed",
        isActive: true,
        autoApply: true,
        config: { value: 2 },
      });
      const settings = (await root.collection("settings").getFullList())[0];
      await root.collection("settings").update(settings.id, { promotionsEnabled: true });
      printer = await startLoopbackPrinter();
    },
  },
  60_000,
);

afterAll(() => printer?.close());

describe("kiosk", () => {
  it("takes a guest's order and prints a ticket whose QR code names the kiosk order", async () => {
    const { page, shown } = await terminal(KIOSK, "/kiosk");
    await shown('[data-testid="kiosk-start"]');
    // Arabic turns the kiosk right to left; the guest then picks English.
    await page.getByTestId("kiosk-language-ar").click();
    // A language not yet loaded takes effect once its texts are in.
    await page.locator('[data-testid="kiosk-page"][dir="rtl"]').waitFor();
    expect(await page.getByTestId("kiosk-page").getAttribute("dir")).toBe("rtl");
    expect(await page.getByTestId("kiosk-start").textContent()).not.toMatch(/Start Your Order/);
    await page.getByTestId("kiosk-language-en").click();
    expect(await page.getByTestId("kiosk-page").getAttribute("dir")).toBe("ltr");
    await page.getByTestId("kiosk-start").click();
    await page.getByTestId("kiosk-type-takeaway").click();
    // The chosen category's background slides under the chip chosen.
    const soups = page.locator(".kiosk-category", { hasText: "Soups" });
    await soups.click();
    const highlight = page.getByTestId("kiosk-category-highlight");
    await expect
      .poll(async () => {
        const [a, b] = [await highlight.boundingBox(), await soups.boundingBox()];
        return a && b ? Math.round(a.y - b.y) + Math.round(a.height - b.height) : null;
      })
      .toBe(0);
    await page.locator('[data-testid^="kiosk-product-"]', { hasText: "Lentil Soup" }).click();
    await page.getByTestId("kiosk-add").click();
    await page.getByTestId("kiosk-review").click();
    await shown('[data-testid="kiosk-cart-line"]');
    // The note keyboard has no field of its own: the dialog shows the note as it is typed.
    await page
      .getByTestId("kiosk-cart-line")
      .getByRole("button", { name: /^(Note|Add note)$/ })
      .click();
    const note = page.getByTestId("kiosk-note-text");
    await note.waitFor();
    for (const key of ["h", "o", "t"]) await page.locator(`[data-key="${key}"]`).click();
    expect(await note.textContent()).toBe("hot");
    await page.getByRole("button", { name: "Save Note" }).click();
    await note.waitFor({ state: "detached" });
    expect(await page.getByTestId("kiosk-cart-line").textContent()).toContain('"hot"');
    await page.getByTestId("kiosk-confirm").click();
    await shown('[data-testid="kiosk-thanks"]');
    const number = (await page.getByTestId("kiosk-order-number").textContent()) ?? "";
    expect(number).toBe(`${stamp()}#K0001`);

    const [record] = await suite.root.collection("kiosk_orders").getFullList();
    expect(record).toMatchObject({
      kiosk_order_number: `${stamp()}#K0001`,
      status: "pending",
      order_type: "takeaway",
      subtotal: 10,
      discount: 2,
      total: 8,
    });
    // The promotion the guest was given goes with the order, to be counted when it is approved.
    expect(record.applied_promotions).toEqual([
      expect.objectContaining({ promotionId: twoOff.id, discountAmount: 2 }),
    ]);
    kioskOrderId = record.id;
    kioskNumber = record.kiosk_order_number;

    const ticket = await printer.nextJob();
    expect(decodedRasters(ticket)).toEqual([`KIOSK:${record.id}`]);
    const text = ticket.toString("latin1");
    // The kiosk's own figures: never the undiscounted amounts beside the discounted total.
    expect(text).toMatch(/Subtotal[^\n]*10\.00/);
    expect(text).toMatch(/Discount[^\n]*-2\.00/);
    expect(text).toMatch(/TOTAL[^\n]*8\.00/);
    await page.context().close();
  }, 120_000);

  it("takes a note through the product dialog's pad and keeps it on the line", async () => {
    const { page, shown } = await terminal(KIOSK, "/kiosk");
    await shown('[data-testid="kiosk-start"]');
    await page.getByTestId("kiosk-start").click();
    await page.getByTestId("kiosk-type-takeaway").click();
    await page.locator('[data-testid^="kiosk-product-"]', { hasText: "Lentil Soup" }).click();
    await page.locator(".kiosk-note-box").click();
    await page.getByTestId("message-modal").waitFor();
    for (const key of ["n", "o"]) await page.locator(`[data-key="${key}"]`).click();
    await page.getByTestId("message-save").first().click();
    await page.getByTestId("message-modal").waitFor({ state: "detached" });
    expect(await page.locator(".kiosk-note-box").textContent()).toBe("no");
    await page.getByTestId("kiosk-add").click();
    await page.getByTestId("kiosk-review").click();
    await shown('[data-testid="kiosk-cart-line"]');
    expect(await page.getByTestId("kiosk-cart-line").textContent()).toContain('"no"');
    await page.context().close();
  }, 120_000);
});

// Keys as a scanner sends them: through the browser's own input, each stamped with the time it
// was pressed, `gap` ms apart. A page busy drawing hears them late and together, as it would a
// scanner's; keys timed by the page's own timers would stretch with it and read as typing.
async function typeKeys(page: Page, text: string, gap: number) {
  const cdp = await page.context().newCDPSession(page);
  const start = Date.now();
  for (const [i, key] of [...text, "Enter"].entries()) {
    const at = start + i * gap;
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, at - Date.now())));
    const timestamp = at / 1000;
    await cdp.send(
      "Input.dispatchKeyEvent",
      key === "Enter"
        ? { type: "rawKeyDown", key, code: key, windowsVirtualKeyCode: 13, timestamp }
        : { type: "keyDown", key, text: key, timestamp },
    );
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key, timestamp });
  }
  await cdp.detach();
}

describe("the till's kiosk and online panels", () => {
  it("opens a scanned kiosk ticket and approves it into the kitchen once", async () => {
    const { page, shown } = await terminal(CASHIER, "/pos");
    await shown('[data-testid="till-product"] >> nth=0');
    await typeKeys(page, `KIOSK:${kioskOrderId}`, 10);
    const dialog = page.getByTestId("kiosk-orders-dialog");
    const row = dialog.getByTestId(`kiosk-order-${kioskOrderId}`);
    await row.waitFor();
    expect(await row.getAttribute("data-highlighted")).toBe("true");
    await row.getByRole("button", { name: "Approve & Kitchen" }).click();
    const order = await until("the order", async () => {
      const [o] = await suite.root.collection("orders").getFullList();
      return o;
    });
    expect(order).toMatchObject({
      source: "KIOSK",
      order_number: kioskNumber,
      status: "sent_to_kitchen",
      discount: 2,
      total: 8,
    });
    expect(await suite.root.collection("kiosk_orders").getOne(kioskOrderId)).toMatchObject({
      status: "approved",
      order_number: kioskNumber,
    });
    await until("the kitchen card", async () => {
      const cards = await suite.root.collection("kitchen_dispatches").getFullList();
      return cards.length === 1 && cards[0].order_id === order.id;
    });
    // Its promotion is counted once, for this order.
    expect((await suite.root.collection("promotions").getOne(twoOff.id)).usage_count).toBe(1);
    const uses = await suite.root
      .collection("promotion_usages")
      .getFullList({ filter: `promotion_id = "${twoOff.id}"` });
    expect(uses.map((u) => u.order_id)).toEqual([order.id]);

    // The same reference typed by hand, 150 ms a key (in the search box, away from the
    // shortcuts), opens nothing.
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.getByPlaceholder("Search products...").click();
    await typeKeys(page, `KIOSK:${kioskOrderId}`, 150);
    await page.waitForTimeout(500);
    expect(await dialog.count()).toBe(0);
    await page.context().close();
  }, 120_000);

  it("accepts an online order into the till and rejects another without a reason", async () => {
    const received = new Date().toISOString().replace("T", " ");
    const row = (cloudId: string) =>
      suite.root.collection("cloud_orders").create({
        cloud_id: cloudId,
        cloud_order_number: `W-${cloudId}`,
        order_type: "pickup",
        status: "pending",
        received_at: received,
        payload: {
          id: cloudId,
          order_number: `W-${cloudId}`,
          order_type: "pickup",
          items: [{ product_id: "x", name: "Lentil Soup", qty: 1, base_price: 10, line_total: 10 }],
          payment_status: "unpaid",
          payment_method: "cash_on_delivery",
          customer: { name: "Nadia", phone: "0555000111" },
          subtotal: 10,
          total: 10,
        },
      });
    const accepted = await row("c1");
    const rejected = await row("c2");
    // A server terminal with the cloud link on; its other server duties are not this test's.
    const { page } = await terminal(CASHIER, "/pos", true);
    await page.getByTestId("cart-online-orders").waitFor();
    await page.getByTestId("cart-online-orders").click();
    const dialog = page.getByTestId("online-orders-dialog");
    await dialog
      .getByTestId(`online-order-${accepted.id}`)
      .getByRole("button", { name: "Accept" })
      .click();
    const stored = await until("the mirrored row", async () => {
      const r = await suite.root.collection("cloud_orders").getOne(accepted.id);
      return r.status === "mirrored" && r;
    });
    const [order] = await suite.root
      .collection("orders")
      .getFullList({ filter: 'cloud_order_id = "c1"' });
    expect(order).toMatchObject({
      order_number: `${stamp()}#N0001`,
      source: "ONLINE",
      order_type: "takeaway",
      payment_method: "cash",
      customer_name: "Nadia",
    });
    expect(stored.pos_order_id).toBe(order.id);

    const other = dialog.getByTestId(`online-order-${rejected.id}`);
    await other.getByRole("button", { name: "Reject" }).click();
    await other.getByRole("button", { name: "Confirm reject" }).click();
    await until("the rejected row", async () => {
      const r = await suite.root.collection("cloud_orders").getOne(rejected.id);
      return r.status === "rejected" && r.note === "";
    });
    const calls = await page.evaluate(
      () => (window as unknown as { __cloudCalls: unknown[] }).__cloudCalls,
    );
    const sent = (calls as { path: string; body: unknown }[]).filter((c) =>
      /^\/orders\/c[12]\//.test(c.path),
    );
    expect(sent).toEqual([
      { method: "POST", path: "/orders/c1/ack", body: { pos_order_id: order.id } },
      { method: "POST", path: "/orders/c1/status", body: { status: "accepted" } },
      { method: "POST", path: "/orders/c2/status", body: { status: "rejected", note: null } },
      { method: "POST", path: "/orders/c2/ack", body: { pos_order_id: null } },
    ]);
    await page.context().close();
  }, 120_000);
});

// Every text a guest can read or hear on the screen: visible text and the labels of controls. The
// language picker is left out: it names each language in English and in its own script.
function screenTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const texts = new Set<string>();
    const shown = (el: Element) =>
      el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
    const picker = (el: Element) => el.closest('[data-testid^="kiosk-language-"]') !== null;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const el = node.parentElement;
      const text = node.textContent?.trim();
      if (text && el && shown(el) && !picker(el)) texts.add(text);
    }
    for (const el of document.body.querySelectorAll("[aria-label], [title], [placeholder]"))
      for (const name of ["aria-label", "title", "placeholder"]) {
        const text = el.getAttribute(name)?.trim();
        if (text && shown(el) && !picker(el)) texts.add(text);
      }
    return [...texts];
  });
}

describe("the kiosk in each of its languages", () => {
  const BOWL = {
    name: "Garden Bowl",
    variant: "Large Bowl",
    addon: "Feta Cheese",
    allergen: "Sesame",
    category: "Bowls",
  };
  // The catalogue's and the owner's own words, the same in every language.
  const DATA = new Set([
    ...Object.values(BOWL),
    "Lentil Soup",
    "Soups",
    defaultKioskSettings().welcomeText,
    defaultLocalSettings().currencySymbol,
  ]);
  const dictionaries = Object.fromEntries(
    LANGUAGES.map((language) => [language, buildDictionary(slots[language])]),
  );
  // A text that names a key, not a sentence: "kiosk.start_order", "order_type".
  const rawKey = /^[a-z][a-z0-9]*([._][a-z0-9]+)+$/;

  beforeAll(async () => {
    const bowls = await suite.root
      .collection("categories")
      .create({ name: BOWL.category, icon: "Salad", is_active: true, sort_order: 1 });
    await suite.root.collection("products").create({
      name: BOWL.name,
      price: 12,
      category: bowls.id,
      is_active: true,
      variants: [{ id: "large", name: BOWL.variant, price: 15 }],
      addons: [{ id: "feta", name: BOWL.addon, price: 2 }],
      allergens: [BOWL.allergen],
      calories: 420,
    });
  });

  it("walks every screen in all five languages: its own texts, no keys, Arabic right to left", async () => {
    const { page } = await terminal(KIOSK, "/kiosk");
    // Waits by test id: the refused submission below logs an error, which the harness's own
    // wait takes for a broken page.
    const shown = (selector: string) => page.locator(selector).first().waitFor();
    // The order's create is held, to read the processing screen, or refused once, for the failure.
    let hold: Promise<void> | null = null;
    let refuseNext = false;
    await page.route("**/api/kiosk/submit", async (route) => {
      if (route.request().method() !== "POST") return route.continue();
      if (refuseNext) {
        refuseNext = false;
        return route.abort("connectionrefused");
      }
      await hold;
      return route.continue();
    });

    const english = new Map<string, string[]>();
    const faults: string[] = [];
    const read = async (language: string, screen: string, marker: string) => {
      const texts = await screenTexts(page);
      const own = dictionaries[language];
      const expected = own[marker];
      if (!texts.some((text) => text.includes(expected.split("{{")[0].trim())))
        faults.push(`${language} ${screen}: no "${expected}"`);
      for (const text of texts)
        if (rawKey.test(text)) faults.push(`${language} ${screen}: ${text}`);
      if (language === "en") {
        english.set(screen, texts);
        return;
      }
      // What reads as on the English screen is English left over, unless it is the catalogue's
      // own words, has no letters, or is that language's own text for some key.
      const words = new Set(Object.values(own));
      for (const text of english.get(screen) ?? [])
        if (texts.includes(text) && !DATA.has(text) && /\p{L}{2}/u.test(text) && !words.has(text))
          faults.push(`${language} ${screen}: "${text}"`);
    };

    await shown('[data-testid="kiosk-start"]');
    for (const language of LANGUAGES) {
      await page.getByTestId(`kiosk-language-${language}`).click();
      expect(await page.getByTestId("kiosk-page").getAttribute("dir")).toBe(
        language === "ar" ? "rtl" : "ltr",
      );
      await read(language, "start", "kiosk.start_order");
      await page.getByTestId("kiosk-start").click();
      await shown('[data-testid="kiosk-type-takeaway"]');
      await read(language, "order type", "order_type");
      await page.getByTestId("kiosk-type-takeaway").click();
      const bowl = page.locator('[data-testid^="kiosk-product-"]', { hasText: BOWL.name });
      await bowl.waitFor();
      await read(language, "menu", "kiosk.review_order");
      await bowl.click();
      await shown('[data-testid="kiosk-add"]');
      await read(language, "product dialog", "kiosk.add_supplements");
      await page.getByTestId("kiosk-add").click();
      await page.getByTestId("kiosk-review").click();
      await shown('[data-testid="kiosk-cart-line"]');
      await read(language, "cart", "kiosk.confirm_print_order");

      refuseNext = true;
      await page.getByTestId("kiosk-confirm").click();
      await shown('[data-testid="kiosk-failed"]');
      await read(language, "failed submission", "kiosk.submission_failed");
      await page.getByTestId("kiosk-failed").getByRole("button").click();
      let release = () => {};
      hold = new Promise((resolve) => (release = resolve));
      await page.getByTestId("kiosk-confirm").click();
      await shown('[data-testid="kiosk-processing"]');
      await read(language, "processing", "kiosk.processing_order");
      release();
      await shown('[data-testid="kiosk-thanks"]');
      await read(language, "thank-you", "kiosk.thanks_title");
      // Finish shows the slideshow; a touch there starts again, in the language chosen.
      await page.getByTestId("kiosk-thanks").getByRole("button").click();
      await shown('[data-testid="kiosk-attract"]');
      await read(language, "attract", "kiosk.touch_to_start");
      await page.getByTestId("kiosk-attract").click();
      await shown('[data-testid="kiosk-start"]');
    }
    expect(faults).toEqual([]);
    await page.context().close();
  }, 240_000);
});
