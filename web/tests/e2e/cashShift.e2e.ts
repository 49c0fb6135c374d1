// A cashier's shift on a client terminal (its host stood in) against our own data server: the
// drawer opened from the More menu with its float, a cash sale from a second terminal, a
// cash-out, the count with its live difference, and the Z ticket on the loopback receipt printer
// the terminal's stored preferences name; an opening float brought from the safe, and one taken
// to it with the dialog right to left in Arabic.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { browserSuite } from "./browserSuite";
import { checkoutNewOrder } from "./dataServer";
import { switchLanguage } from "./harness";
import { startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { createMember, memberClient, signInOnPrinterTerminal } from "./session";

const CASHIER = { name: "nadia", password: "nadia-password-1" };

let page: Page;
let printer: LoopbackPrinter;
let registerId = "";

const suite = browserSuite(
  {
    seed: async (root) => {
      await root.collection("roles").create({
        key: "shift_cashier",
        name: "Shift cashier",
        grants: [
          "dashboard.view",
          "sales.complete_sale",
          "cash.view",
          "cash.opening_balance.edit",
          "cash.transaction.create",
          "cash.shift.close",
          "reports.z_report.print",
          "reports.z_report.payment_methods",
          "reports.z_report.order_stats",
        ],
      });
      await createMember(root, CASHIER, "custom", { role_key: "shift_cashier" });
      registerId = (
        await root
          .collection("cash_registers")
          .create({ name: "Front", initial_balance: 0, is_active: true, accept: ["cash", "card"] })
      ).id;
    },
  },
  60_000,
);
beforeAll(async () => {
  printer = await startLoopbackPrinter();
  page = (await signInOnPrinterTerminal(suite.browser, suite.server.url, printer.port, CASHIER))
    .page;
});
afterAll(() => printer?.close());

/** A cash sale of the cashier's from another terminal of the restaurant. */
async function sellFromTill(total: number) {
  const till = await memberClient(suite.server.url, CASHIER);
  const product = await suite.root.collection("products").create({ name: "Tagine", price: total });
  await checkoutNewOrder(till, {
    order: {
      // The catalogue's own product at its price: the server refuses a cashier's other price.
      items: [{ id: product.id, name: "Tagine", quantity: 1, basePrice: total }],
      customer_name: "Walk-in Customer",
      order_type: "takeaway",
      subtotal: total,
      total,
      source: "POS",
    },
    tenders: [{ method: "cash", amount: total }],
    registerId,
    texts: {},
  });
}

const dialog = () => page.getByTestId("cash-session-dialog");
const openFromMore = async () => {
  await page
    .getByRole("button", { name: /More|المزيد/ })
    .first()
    .click();
  await page.getByTestId("more-cash-shift").click();
  await dialog().waitFor();
};

/**
 * The register's open shift as the server stored it: its float, no opening difference, and the
 * gap to the register as a movement of the day carrying the member's reason.
 */
async function expectOpenedFromTheSafe(
  reason: string,
  opening: { float: number; type: string; amount: number },
) {
  const shift = await suite.root
    .collection("cash_sessions")
    .getFirstListItem(`register_id = "${registerId}" && status = "open"`);
  expect(shift).toMatchObject({
    opening_float: opening.float,
    opening_difference: 0,
    opening_reason: reason,
  });
  const movement = await suite.root
    .collection("cash_transactions")
    .getOne(shift.opening_movement_id as string);
  expect(movement).toMatchObject({
    type: opening.type,
    amount: opening.amount,
    category: "opening_balance",
    reason,
    session_id: shift.id,
  });
}

describe("the cash shift", () => {
  it("opens with 100.00, follows a sale and a cash-out, closes 1.00 short and prints the Z ticket", async () => {
    await openFromMore();
    await dialog().getByRole("heading", { name: "Open Cash Drawer" }).waitFor();
    // A refused float loses nothing and says why.
    await page.locator('[name="shift-opening-balance"]').fill("-5");
    await page.getByTestId("shift-open-submit").click();
    await dialog().getByText("The amount cannot be negative.").waitFor();
    await page.locator('[name="shift-opening-balance"]').fill("100");
    await page.getByTestId("shift-open-submit").click();
    await page.getByTestId("shift-status").waitFor();
    await expect.poll(() => page.getByTestId("shift-expected").innerText()).toMatch(/100\.00/);

    await sellFromTill(25);
    await page.getByRole("radio", { name: "Cash Out" }).click();
    await page.locator('[name="shift-movement-amount"]').fill("10");
    await page.locator('[name="shift-movement-reason"]').fill("Bread");
    await page.getByTestId("shift-movement-submit").click();
    await expect
      .poll(() => page.getByTestId("shift-summary").innerText())
      .toMatch(
        /Cash Sales\s*\D*25\.00[\s\S]*Cash Out\s*\D*10\.00[\s\S]*Expected Cash\s*\D*115\.00/,
      );

    await page.getByTestId("shift-close-open").click();
    await expect(page.getByTestId("shift-close-expected").innerText()).resolves.toMatch(/115\.00/);
    await page.locator('[name="shift-counted-cash"]').fill("114");
    const difference = page.getByTestId("shift-difference");
    await expect(difference.innerText()).resolves.toMatch(/-\D*1\.00/);
    expect(await difference.getAttribute("class")).toMatch(/text-destructive/);
    await page.locator('[name="shift-counted-cash"]').fill("115");
    expect(await difference.getAttribute("class")).toMatch(/text-success/);
    await page.locator('[name="shift-counted-cash"]').fill("114");
    await page.getByTestId("shift-close-submit").click();

    const job = await printer.nextJob();
    const decoded = decodeEscPos(job);
    const lines = printedTexts(decoded);
    expect(lines.some((l) => /Z REPORT #\w{8}/.test(l))).toBe(true);
    expect(lines.some((l) => /^Opened \.+ \d\d\/\d\d\/\d{4} \d\d:\d\d$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Opening Balance \.+ \D*100\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Cash Sales \.+ \D*25\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Cash Out \.+ \D*10\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Expected Cash\s+\D*115\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Actual Cash \.+ \D*114\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Difference \.+ -\D*1\.00\D*$/.test(l))).toBe(true);
    expect(decoded.items.some((item) => item.kind === "cut")).toBe(true);

    const [closed] = await suite.root
      .collection("cash_sessions")
      .getFullList({ filter: `register_id = "${registerId}"` });
    expect(closed).toMatchObject({
      status: "closed",
      opening_float: 100,
      // The gap to the new register's 0.00 was left as it stood: a count difference.
      opening_difference: 100,
      opening_reason: "",
      expected: 115,
      counted: 114,
      difference: -1,
    });
  }, 90_000);

  it("opens at 150.00 over the register's 114.00 with the 36.00 brought from the safe", async () => {
    await openFromMore();
    await dialog().getByRole("heading", { name: "Open Cash Drawer" }).waitFor();
    await page.locator('[name="shift-opening-balance"]').fill("150");
    await expect
      .poll(() => page.getByTestId("shift-opening-gap").innerText())
      .toMatch(/Register's cash\s*\D*114\.00[\s\S]*Difference from the register\s*\D*36\.00/);
    const counted = page.getByRole("radio", { name: "A count difference" });
    await expect(counted.getAttribute("aria-checked")).resolves.toBe("true");
    await page.getByRole("radio", { name: "Cash brought from the safe" }).click();
    await page.getByTestId("shift-open-submit").click();
    await page.getByTestId("shift-status").waitFor();
    await expect.poll(() => page.getByTestId("shift-expected").innerText()).toMatch(/150\.00/);
    await expectOpenedFromTheSafe("Cash brought from the safe", {
      float: 150,
      type: "encaissement",
      amount: 36,
    });

    // Closed at its count, so the next shift starts from the drawer's 150.00.
    await page.getByTestId("shift-close-open").click();
    await page.locator('[name="shift-counted-cash"]').fill("150");
    await page.getByTestId("shift-close-submit").click();
    await printer.nextJob();
    await dialog().waitFor({ state: "hidden" });
  }, 60_000);

  it("is drawn right to left in Arabic", async () => {
    await switchLanguage(page, "ar");
    await page.getByTestId("more-menu").or(page.locator("body")).first().waitFor();
    await openFromMore();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await dialog().getByRole("heading", { name: "فتح الصندوق" }).waitFor();
    await page.locator('[name="shift-opening-balance"]').fill("");
    await page.getByTestId("shift-open-submit").click();
    await dialog().getByText("أدخل مبلغاً.").waitFor();
    await page.locator('[name="shift-opening-balance"]').fill("50");
    // 100.00 of the register's 150.00 went to the safe.
    await expect
      .poll(() => page.getByTestId("shift-opening-gap").innerText())
      .toMatch(/نقد الصندوق\s*\D*150\.00[\s\S]*الفرق عن الصندوق\s*-\D*100\.00/);
    await page.getByRole("radio", { name: "نقد أُودع في الخزنة" }).click();
    await page.getByTestId("shift-open-submit").click();
    await dialog().getByRole("heading", { name: "حالة النقد" }).waitFor();
    await expect(page.getByTestId("shift-expected").innerText()).resolves.toMatch(/50\.00/);
    await expectOpenedFromTheSafe("نقد أُودع في الخزنة", { float: 50, type: "sortie", amount: 100 });
    const direction = await dialog().evaluate((el) => getComputedStyle(el).direction);
    expect(direction).toBe("rtl");
  }, 60_000);

  it("End Shift in the user menu counts and closes the open shift, prints its Z ticket, then signs out", async () => {
    // The shift opened with 50.00 just above is still open.
    await switchLanguage(page, "en");
    await page.goto(new URL("/account-settings", page.url()).toString());
    await page.getByTestId("user-menu").click();
    await page.getByTestId("end-shift").click();
    await dialog().getByRole("heading", { name: "Closing Shift" }).waitFor();
    await expect(page.getByTestId("shift-close-expected").innerText()).resolves.toMatch(/50\.00/);
    expect(page.url()).toMatch(/\/account-settings$/);
    await page.locator('[name="shift-counted-cash"]').fill("48.5");
    await page.getByTestId("shift-close-submit").click();

    const lines = printedTexts(decodeEscPos(await printer.nextJob()));
    expect(lines.some((l) => /^Opening Balance \.+ \D*50\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Difference \.+ -\D*1\.50\D*$/.test(l))).toBe(true);
    await page.waitForURL((url) => url.pathname === "/");
    await page.getByTestId("signin-form").waitFor();
    const sessions = await suite.root
      .collection("cash_sessions")
      .getFullList({ filter: `register_id = "${registerId}"`, sort: "opened_at" });
    expect(sessions.map((s) => s.status)).toEqual(["closed", "closed", "closed"]);
    expect(sessions[2]).toMatchObject({ opening_float: 50, counted: 48.5, difference: -1.5 });
  }, 60_000);
});
