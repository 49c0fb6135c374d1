// The money screens in a plain browser against our own data server: the sales report's cards and
// trend on a day's fixture, closures saved from two terminals, listed, deleted and printed on a
// loopback receipt printer, the owner analytics' presets and export, the dashboard's hidden
// figures, the mask of a cashier and the report drawn right to left in Arabic.
import type { Page } from "playwright-core";
import { format } from "date-fns";
import { describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { browserSuite, toastText } from "./browserSuite";
import { switchLanguage } from "./harness";
import { printToLoopback, startLoopbackPrinter } from "./loopbackPrinter";
import { createMember } from "./session";

const ADMIN = { name: "owner", password: "owner-password-1" };
const CASHIER = { name: "carl", password: "carl-password-1" };

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root) => {
    await createMember(root, CASHIER, "cashier");
    // Today: one paid order of two teas, its sale on the front register.
    const front = await root
      .collection("cash_registers")
      .create({ name: "Front", initial_balance: 50, is_active: true });
    const order = await root.collection("orders").create({
      status: "completed",
      payment_status: "paid",
      payment_method: "cash",
      total: 20,
      amount_paid: 20,
      timestamp: new Date().toISOString().replace("T", " "),
      items: [{ id: "tea", name: "Tea", basePrice: 10, quantity: 2 }],
    });
    await root.collection("cash_transactions").create({
      register_id: front.id,
      type: "encaissement",
      operation_type: "sale",
      amount: 20,
      payment_method: "cash",
      related_order_id: order.id,
    });
  },
});

// The network receipt printer of `page`: the settings name it, the host's TCP sending stands in.
async function loopbackPrinter(page: Page) {
  const printer = await startLoopbackPrinter();
  await printToLoopback(page, printer.port, {
    escposPrinterType: "network",
    currencySymbol: "$",
  });
  return {
    /** The next job's bytes and printed texts. */
    async job() {
      const bytes = await printer.nextJob();
      return { bytes, lines: printedTexts(decodeEscPos(bytes)) };
    },
    close: printer.close,
  };
}

/** Signed in with the print entries on the window, on `path` in `language`. */
async function openPrinting(path: string, testId: string, language: string): Promise<Page> {
  const { page, goto, shown } = await suite.signIn();
  await page.evaluate(() => localStorage.setItem("quenzo_test_hooks", "1"));
  await switchLanguage(page, language);
  await goto(path);
  await shown(`[data-testid="${testId}"]`);
  return page;
}

const ESC_INIT = [0x1b, 0x40];
const CUT = [0x1d, 0x56];

const closures = () => suite.root.collection("zreport_snapshots").getFullList();

async function saveClosure(page: Page): Promise<void> {
  await page.getByTestId("card-total-sales").getByText("20.00").waitFor();
  await page.getByTestId("calculate-net").click();
  await page.getByTestId("net-calculation").waitFor();
  await page.getByTestId("save-closure").click();
  await toastText(page, "Closure saved");
}

describe("sales report and closures", () => {
  it("shows the day's cards and trend, and two terminals save two closures", async () => {
    const page = await suite.open("/reports", '[data-testid="reports-page"]');
    await page.getByTestId("card-total-sales").getByText("20.00").waitFor();
    // The register's 50.00 at the day's start and the day's 20.00 of cash.
    await page.getByTestId("card-expected-cash").getByText("70.00").waitFor();
    await page.getByTestId("products-sold").getByText("Tea").waitFor();
    await page.locator('[data-testid="sales-trend"] .recharts-line-curve').waitFor();
    await saveClosure(page);
    expect(await closures()).toHaveLength(1);

    const other = await suite.open("/reports", '[data-testid="reports-page"]');
    await saveClosure(other);
    const saved = await closures();
    expect(saved).toHaveLength(2);
    expect(saved.map((c) => c.gross_sales)).toEqual([20, 20]);
    expect(saved.every((c) => c.created_by === ADMIN.name)).toBe(true);
  });

  it("lists the closures, deletes one and prints another", async () => {
    const page = await suite.open("/reports/closures", '[data-testid="closures-page"]');
    await expect.poll(() => page.getByTestId("closure-row").count()).toBe(2);
    await page.getByTestId("delete-closure").first().click();
    await page
      .getByTestId("delete-closure-confirm")
      .getByRole("button", { name: "Delete closure" })
      .click();
    await expect.poll(() => page.getByTestId("closure-row").count()).toBe(1);
    expect(await closures()).toHaveLength(1);
    // No printer on this terminal: the print ends in the "Print" toast.
    await page.getByTestId("print-closure").click();
    await page.locator('[data-testid="toaster"]', { hasText: "Print" }).waitFor();
  });

  it("prints the Z report and a closure on a network receipt printer", async () => {
    const page = await openPrinting("/reports", "reports-page", "en");
    const printer = await loopbackPrinter(page);
    await page.getByTestId("card-total-sales").getByText("20.00").waitFor();
    await page.getByTestId("print-z").click();
    const z = await printer.job();
    expect(Array.from(z.bytes.subarray(0, 2))).toEqual(ESC_INIT);
    expect(Array.from(z.bytes.subarray(-4, -2))).toEqual(CUT);
    const tea = z.lines.indexOf(z.lines.find((l) => /^Tea \.+ 20\.00 \$$/.test(l))!);
    expect(tea).toBeGreaterThan(0);
    expect(z.lines[tea + 1]).toBe("2 x 10.00 $");
    expect(z.lines.some((l) => /^Total Guests \.+ 0$/.test(l))).toBe(true);
    printer.close();

    if ((await closures()).length === 0)
      await suite.root.collection("zreport_snapshots").create({ gross_sales: 20, net_sales: 20 });
    const closuresPage = await openPrinting("/reports/closures", "closures-page", "fr");
    const drawer = await loopbackPrinter(closuresPage);
    await closuresPage.getByTestId("print-closure").first().click();
    const closure = await drawer.job();
    expect(Array.from(closure.bytes.subarray(0, 2))).toEqual(ESC_INIT);
    expect(Array.from(closure.bytes.subarray(-4, -2))).toEqual(CUT);
    expect(closure.lines).toContain("TIROIRCAISSE");
    expect(closure.lines.some((l) => /20\.00 \$$/.test(l))).toBe(true);
    drawer.close();
  }, 120_000);

  it("masks the cash figures of a cashier, who holds no payment-methods right", async () => {
    const page = await suite.open("/reports", '[data-testid="reports-page"]', { account: CASHIER });
    await page.getByTestId("card-expected-cash").getByText("••••").waitFor();
    expect(await page.getByTestId("calculate-net").count()).toBe(0);
  });

  it("runs right to left in Arabic", async () => {
    const page = await suite.open("/reports", '[data-testid="reports-page"]');
    await switchLanguage(page, "ar");
    await page.getByTestId("reports-page").waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
  });
});

describe("owner analytics and dashboard", () => {
  it("labels presets, exports under the day's name", async () => {
    const page = await suite.open("/owner-analytics", '[data-testid="owner-analytics-page"]');
    await page.getByTestId("owner-cards").waitFor();
    expect(await page.getByTestId("range-label").textContent()).toBe("Today");
    await page.getByRole("button", { name: "Yesterday" }).click();
    await expect.poll(() => page.getByTestId("range-label").textContent()).toBe("Yesterday");
    await page.getByRole("button", { name: "Today" }).click();
    await page.getByTestId("owner-cards").getByText("20.00").first().waitFor();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByTestId("export-owner").click(),
    ]);
    expect(download.suggestedFilename()).toBe(
      `owner_analytics_${format(new Date(), "yyyy-MM-dd")}.csv`,
    );
  });

  it("keeps the dashboard's figures hidden until asked", async () => {
    const { page, shown } = await suite.signIn();
    await shown('[data-testid="data-hidden"]');
    expect(await page.getByTestId("dashboard-figures").count()).toBe(0);
    await page.getByTestId("toggle-data").click();
    await page.getByTestId("today-sales").getByText("20.00").waitFor();
    await page.getByTestId("recent-orders").getByText("completed").waitFor();
  });
});
