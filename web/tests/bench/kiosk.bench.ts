// The kiosk's menu with 2,000 products in 40 categories against our own data server, in Chromium:
// how long a card tap takes to the open product dialog, Add to Cart to the cart badge's new count,
// and a category switch to the painted grid (goals p95 < 16 ms, one frame). Beside the tap, its
// floor: the dialog the tap opened (what it added to the page) put in again by plain DOM code and
// timed the same way. Prints the figures and a [figure] line for scripts/bench.sh; run with
// `npm run bench`.
import type { Browser, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDataServer, type DataServer } from "../e2e/dataServer";
import { launchBrowser } from "../e2e/harness";
import { createAdministrator, signInOnDashboard } from "../e2e/session";
import { figure, report } from "./benchFigures";

const SUPERUSER = { email: "root@quenzo.test", password: "root-password-1" };
const ADMIN = { name: "kioskadmin", password: "kiosk-password-1" };
const PRODUCTS = 2000;
const CATEGORIES = 40;
const CREATE_CHUNK = 50;
const ROUNDS = 40;
const GOAL_MS = 16;

let server: DataServer;
let root: PocketBase;
let browser: Browser;

beforeAll(async () => {
  server = await startDataServer({ superuser: SUPERUSER });
  root = await server.superuserClient();
  // An administrator holds kiosk.manage.
  await createAdministrator(root, ADMIN);
  const categories: string[] = [];
  for (let n = 0; n < CATEGORIES; n++)
    categories.push(
      (
        await root
          .collection("categories")
          .create({ name: `Category ${n + 1}`, icon: "Soup", is_active: true, sort_order: n })
      ).id,
    );
  for (let start = 0; start < PRODUCTS; start += CREATE_CHUNK)
    await Promise.all(
      Array.from({ length: CREATE_CHUNK }, (_, i) =>
        root.collection("products").create({
          name: `Dish ${start + i + 1}`,
          price: 5 + ((start + i) % 20),
          category: categories[(start + i) % CATEGORIES],
          is_active: true,
          sort_order: start + i,
        }),
      ),
    );
  browser = await launchBrowser({ unpacedFrames: true });
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

/** Card tap to the dialog's first frame, then Add to Cart to the frame with the new count. */
function tapsAndAdds(
  page: Page,
  rounds: number,
): Promise<{ open: number[]; add: number[]; byHand: number[] }> {
  return page.evaluate(async (rounds) => {
    // The clock when the next frame starts, so the one that showed the change was drawn. Not
    // the frame's own timestamp: unpaced, a frame may be stamped before the tap that it shows.
    const frame = () =>
      new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    const badge = () => document.querySelector("[data-kiosk-cart-target]")?.textContent ?? "";
    const open: number[] = [];
    const add: number[] = [];
    const byHand: number[] = [];
    // The floor: what the tap added to the page, copied and put in by plain DOM code.
    const putInByHand = async (added: string) => {
      const copy = document.createElement("div");
      copy.innerHTML = added;
      await frame();
      const start = performance.now();
      document.body.append(copy);
      const at = await frame();
      copy.remove();
      await frame();
      return at - start;
    };
    for (let n = 0; n < rounds; n++) {
      const cards = document.querySelectorAll<HTMLElement>('[data-testid^="kiosk-product-"]');
      const card = cards[n % cards.length];
      card.scrollIntoView({ block: "nearest" });
      await frame();
      const shown = new Set(document.body.children);
      let start = performance.now();
      card.click();
      let at = await frame();
      while (!document.querySelector('[data-testid="kiosk-add"]')) at = await frame();
      open.push(at - start);
      const added = [...document.body.children].filter((el) => !shown.has(el));
      const copied = added.map((el) => el.outerHTML).join("");
      for (const el of added) (el as HTMLElement).style.visibility = "hidden";
      byHand.push(await putInByHand(copied));
      for (const el of added) (el as HTMLElement).style.visibility = "";
      await frame();
      const before = badge();
      start = performance.now();
      document.querySelector<HTMLElement>('[data-testid="kiosk-add"]')!.click();
      at = await frame();
      while (badge() === before) at = await frame();
      add.push(at - start);
    }
    return { open, add, byHand };
  }, rounds);
}

function switches(page: Page, rounds: number): Promise<number[]> {
  return page.evaluate(async (rounds) => {
    const chips = [...document.querySelectorAll<HTMLElement>('[data-testid^="kiosk-category-"]')];
    const painted = () =>
      new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const times: number[] = [];
    for (let n = 0; n < rounds; n++) {
      const chip = chips[1 + (n % (chips.length - 1))];
      chip.scrollIntoView({ block: "nearest" });
      await painted();
      const start = performance.now();
      chip.click();
      await painted();
      times.push(performance.now() - start);
    }
    return times;
  }, rounds);
}

describe(`the kiosk menu with ${PRODUCTS} products in ${CATEGORIES} categories`, () => {
  it("a card tap to the dialog, Add to Cart to the badge, a category switch to the grid", async () => {
    const { page, goto, shown } = await signInOnDashboard(browser, server.url, ADMIN, {
      width: 1600,
      height: 900,
    });
    await goto("/kiosk");
    await shown('[data-testid="kiosk-start"]');
    await page.getByTestId("kiosk-start").click();
    await page.getByTestId("kiosk-type-takeaway").click();
    // The catalogue of 2,000 products loads with the page.
    await page.locator('[data-testid^="kiosk-product-"]').first().waitFor({ timeout: 120_000 });
    const { open, add, byHand } = await tapsAndAdds(page, ROUNDS);
    const switched = await switches(page, ROUNDS);
    const tap = report("kiosk card tap to dialog", open, GOAL_MS);
    expect(tap).toBeGreaterThan(0);
    const floor = report("the same dialog put in by hand", byHand, GOAL_MS);
    figure("kiosk card tap to its dialog, p95", tap, floor, "ms", "<=", 1.5);
    expect(report("kiosk Add to Cart to badge", add, GOAL_MS)).toBeGreaterThan(0);
    expect(report("kiosk category switch to grid", switched, GOAL_MS)).toBeGreaterThan(0);
  });
});
