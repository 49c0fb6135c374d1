// Every main screen in each of the five languages, in a plain browser against our own data server:
// no text shows as its key and no screen keeps its English title outside English. In Arabic the
// till, the order desk and the settings keep order numbers, amounts, codes, phone numbers and typed
// Latin text reading as typed inside the right-to-left screen; their pictures are kept.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { browserSuite } from "./browserSuite";
import { switchLanguage } from "./harness";
import { memberClient } from "./session";

const ADMIN = { name: "hana", password: "hana-password-1" };
const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const LANGUAGES = ["en", "fr", "ar", "cn", "es"];

// Each main screen with its English title (or, without one, a text only it shows).
const SCREENS: [path: string, title: string][] = [
  ["/dashboard", "Dashboard Overview"],
  ["/orders", "New Order"],
  ["/pos", "Pay Now"],
  ["/tables", "Available"],
  ["/kds", "Kitchen Display System"],
  ["/reservations", "Manage restaurant bookings"],
  ["/customers", "Manage your client database"],
  ["/staff", "Staff Management"],
  ["/reports", "Analytics Dashboard"],
  ["/cash-management", "Cash Management"],
  ["/expenses", "Expense Management"],
  ["/products", "Manage your products and categories"],
  ["/settings/pos", "POS Settings"],
];
const TITLES = [...SCREENS.map(([, title]) => title), "Log Out"];

let page: Page;

const suite = browserSuite(
  {
    admin: ADMIN,
    seed: async (root, server) => {
      const member = await memberClient(server.url, ADMIN);
      await root
        .collection("cash_registers")
        .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash"] });
      await root
        .collection("customers")
        .create({ name: "Amina Benali", phone: "0555123456", is_active: true });
      const pizzas = await root
        .collection("categories")
        .create({ name: "Pizzas", is_active: true, sort_order: 0 });
      await root
        .collection("products")
        .create({ name: "Margherita", price: 10, category: pizzas.id, is_active: true });
      await member.collection("orders").create({
        items: [{ id: "p1", name: "Margherita", quantity: 2, basePrice: 10 }],
        subtotal: 20,
        total: 20,
        status: "pending",
        payment_status: "unpaid",
        source: "POS",
        order_type: "takeaway",
        customer_name: "Amina Benali",
        customer_phone: "0555123456",
        timestamp: new Date().toISOString(),
      });
      // A booking today puts the header's activity badge on the screens that show the header.
      const now = new Date();
      const today = [now.getFullYear(), now.getMonth() + 1, now.getDate()]
        .map((n) => String(n).padStart(2, "0"))
        .join("-");
      await root.collection("reservations").create({
        customer_name: "Amina Benali",
        customer_phone: "0555123456",
        date: today,
        time: "21:00",
        party_size: 4,
        status: "pending",
      });
    },
  },
  120_000,
);
beforeAll(async () => {
  ({ page } = await suite.signIn());
}, 120_000);

/** The screen's text once it stops changing: the data server's answers have been drawn. */
async function settledText(): Promise<string> {
  let last = "";
  for (let round = 0; round < 20; round++) {
    await page.waitForTimeout(250);
    const text = await page.locator("body").innerText();
    if (text === last && text.trim()) return text;
    last = text;
  }
  return last;
}

async function open(path: string): Promise<string> {
  await page.goto(new URL(path, page.url()).toString());
  return settledText();
}

/** Texts shaped like a key (`settings.tab_kiosk`), real addresses and web links aside. */
function keysShown(text: string): string[] {
  const content = text.replace(/\S+@\S+|https?:\/\/\S+/g, " ");
  return [...new Set(content.match(/\b[a-z_]+\.[a-z_.]+\b/g) ?? [])];
}

/** How `locator`'s first element lays out its own text: isolated, left to right. */
const bidiOf = (locator: Locator) =>
  locator.first().evaluate((el) => {
    const style = getComputedStyle(el);
    return `${style.direction} ${style.unicodeBidi}`;
  });

describe("every main screen in every language", () => {
  it.each(LANGUAGES)(
    "%s shows no key and no English screen title",
    async (language) => {
      await switchLanguage(page, language);
      const seen: Record<string, { keys: string[]; english: string[] }> = {};
      for (const [path] of SCREENS) {
        const text = await open(path);
        const english = language === "en" ? [] : TITLES.filter((title) => text.includes(title));
        seen[path] = { keys: keysShown(text), english };
      }
      const faults = Object.entries(seen).filter(([, s]) => s.keys.length || s.english.length);
      expect(Object.fromEntries(faults)).toEqual({});
    },
    180_000,
  );

  it("names the pages QuenzoPos with their light, dark, scalable and touch icons", async () => {
    await open("/dashboard");
    expect(await page.title()).toBe("QuenzoPos");
    const links = await page.$$eval('link[rel~="icon"], link[rel="apple-touch-icon"]', (all) =>
      all.map((l) =>
        `${l.getAttribute("rel")} ${l.getAttribute("href")} ${l.getAttribute("media") ?? ""}`.trim(),
      ),
    );
    expect(links).toEqual([
      "icon /icon-light-32x32.png (prefers-color-scheme: light)",
      "icon /icon-dark-32x32.png (prefers-color-scheme: dark)",
      "icon /icon.svg",
      "apple-touch-icon /apple-icon.png",
    ]);
    for (const icon of [
      "/icon-light-32x32.png",
      "/icon-dark-32x32.png",
      "/icon.svg",
      "/apple-icon.png",
    ]) {
      const answer = await page.request.get(new URL(icon, page.url()).toString());
      expect([icon, answer.status()]).toEqual([icon, 200]);
    }
  });
});

describe("in Arabic", () => {
  it("the header's badge reads today's activity with its counts as typed", async () => {
    await switchLanguage(page, "ar");
    await open("/dashboard");
    const summary = page.getByTestId("reservation-badge-summary");
    expect(await summary.textContent()).toBe("1 (1 انتظار / 0 مُسند) • 4 ضيف");
    await page.screenshot({ path: join(OUT, "dashboard-ar.png") });
  }, 60_000);

  it("the till keeps the order number and the amounts reading as typed", async () => {
    await switchLanguage(page, "ar");
    await open("/pos");
    await page.getByTestId("till-product").first().click();
    const number = page.getByTestId("cart-order-number").locator("bdi");
    await number.waitFor();
    expect(await number.textContent()).toMatch(/^\d{6}#\d{4}$/);
    expect(await bidiOf(number)).toBe("ltr isolate");
    const total = page.getByTestId("cart-line-total").locator("[dir=ltr]");
    expect(await total.textContent()).toMatch(/^10\.00\s*DA$/);
    expect(await bidiOf(total)).toBe("ltr isolate");
    expect(await bidiOf(page.getByTestId("cart-pay").locator("[dir=ltr]"))).toBe("ltr isolate");
    expect(await bidiOf(page.getByTestId("till-product").first().locator("[dir=ltr]"))).toBe(
      "ltr isolate",
    );
    await page.screenshot({ path: join(OUT, "till-ar.png") });
    await page.getByRole("button", { name: "مسح" }).click();
  }, 60_000);

  it("the order desk keeps the order number, the phone and the total reading as typed", async () => {
    await open("/orders");
    const row = page.locator("tbody tr", { hasText: "Amina Benali" }).first();
    const number = row.locator("bdi", { hasText: "#" });
    expect(await bidiOf(number)).toBe("ltr isolate");
    expect(await bidiOf(row.locator("[dir=ltr]", { hasText: "DA" }))).toBe("ltr isolate");
    expect(await bidiOf(row.locator("[dir=ltr]", { hasText: "0555123456" }))).toBe("ltr isolate");
    await page.screenshot({ path: join(OUT, "order-desk-ar.png") });
  }, 60_000);

  it("the settings keep a typed French or English line in its own direction", async () => {
    await open("/settings/pos");
    const footer = page.locator("textarea").first();
    await footer.fill("Merci de votre visite !");
    expect(await footer.evaluate((el) => getComputedStyle(el).unicodeBidi)).toBe("plaintext");
    await page.screenshot({ path: join(OUT, "settings-ar.png") });
  }, 60_000);
});
