// One evening on one register against our own data server, two shifts (lunch and dinner) opened
// and closed from the shift dialog at the drawer's cash. At the till: a split tender, cash with
// change, a card sale with a tip and a discount, each receipt printed on the loopback receipt
// printer. Through the routes the pages call, to keep the evening short: a promotion, a loyalty
// redemption, a refund, a term sale with a deposit and a payment toward it.
// The cash-in and cash-out go through the shift dialog. Every figure is then read from the shift
// dialog, both shifts' Z tickets, the decoded receipts, the sales report, Calculate Net and its
// print, the day's Z ticket, the owner analytics and the register screen against one table
// summed here from the sales.
import type { Locator, Page } from "playwright-core";
import type PocketBase from "pocketbase";
import { afterAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { browserSuite } from "./browserSuite";
import { dayFigureValues } from "./dayFigureCards";
import { checkoutNewOrder, creditCustomer } from "./dataServer";
import { baseUrl } from "./harness";
import { forwardTcpPrinting, startLoopbackPrinter, type LoopbackPrinter } from "./loopbackPrinter";
import { memberClient, openTillTerminal, type Account } from "./session";

const OWNER: Account = { name: "olga", password: "olga-password-1" };
const PIN = "2468";
const VAT_RATE = 10;
const FLOAT = 100;

type Shift = "lunch" | "dinner";
type Tender = [method: "cash" | "card", amount: number];

interface Sale {
  /** The product sold, one of it. */
  dish: string;
  price: number;
  shift: Shift;
  discount?: number;
  promotion?: number;
  /** What the redeemed points took off. */
  loyalty?: number;
  tip?: number;
  refunded?: boolean;
  /** What was handed over in cash, when more than was due. */
  handed?: number;
  /** The tenders; what is left after them goes on the customer's account. */
  tenders: (total: number) => Tender[];
}

const round = (value: number) => Math.round(value * 100) / 100;
const sum = (values: number[]) => round(values.reduce((a, b) => a + b, 0));
/** Taken off: printed with a minus, nought without one. */
const off = (value: number) => (value ? -value : 0);
const vatOf = (s: Sale) =>
  round(((s.price - (s.discount ?? 0) - (s.promotion ?? 0) - (s.loyalty ?? 0)) * VAT_RATE) / 100);
const totalOf = (s: Sale) =>
  round(s.price - (s.discount ?? 0) - (s.promotion ?? 0) - (s.loyalty ?? 0) + vatOf(s));

const SALES = {
  split: {
    dish: "Tagine",
    price: 18.5,
    shift: "lunch",
    tenders: (total) => [
      ["cash", 10],
      ["card", round(total - 10)],
    ],
  },
  change: { dish: "Harira", price: 10, shift: "lunch", handed: 20, tenders: (t) => [["cash", t]] },
  tipped: {
    dish: "Mint tea",
    price: 6.2,
    shift: "lunch",
    tip: 2,
    tenders: (t) => [["card", t + 2]],
  },
  refunded: {
    dish: "Pizza",
    price: 8,
    shift: "lunch",
    refunded: true,
    tenders: (t) => [["cash", t]],
  },
  discounted: {
    dish: "Couscous",
    price: 30,
    shift: "dinner",
    discount: 3,
    tenders: (t) => [["cash", t]],
  },
  promoted: {
    dish: "Brochettes",
    price: 15,
    shift: "dinner",
    promotion: 2,
    tenders: (t) => [["card", t]],
  },
  redeemed: {
    dish: "Salad",
    price: 10,
    shift: "dinner",
    loyalty: 2,
    tenders: (t) => [["cash", t]],
  },
  onAccount: { dish: "Tagine", price: 18.5, shift: "dinner", tenders: () => [["card", 5]] },
} satisfies Record<string, Sale>;
const ALL: Sale[] = Object.values(SALES);

/** Toward the term sale, in cash, at dinner. */
const ACCOUNT_PAYMENT = 10;
const CASH_IN = { amount: 20, shift: "lunch" as Shift };
const CASH_OUT = { amount: 5, shift: "dinner" as Shift };

const tendered = (sales: Sale[], method: string) =>
  sum(sales.flatMap((s) => s.tenders(totalOf(s)).filter(([m]) => m === method)).map(([, a]) => a));

/** What one shift, or the day, comes to. */
function figures(shift?: Shift) {
  const sales = ALL.filter((s) => !shift || s.shift === shift);
  const sold = sales.filter((s) => !s.refunded);
  const gross = sum(sold.map((s) => s.price));
  const discounts = sum(sold.map((s) => (s.discount ?? 0) + (s.loyalty ?? 0)));
  const promotions = sum(sold.map((s) => s.promotion ?? 0));
  const vat = sum(sold.map(vatOf));
  const refunds = sum(sales.filter((s) => s.refunded).map(totalOf));
  const payments = !shift || shift === "dinner" ? ACCOUNT_PAYMENT : 0;
  const cashTaken = sum([tendered(sales, "cash"), payments]);
  const cash = sum([cashTaken, -refunds]);
  const card = tendered(sales, "card");
  const cashIn = !shift || CASH_IN.shift === shift ? CASH_IN.amount : 0;
  const cashOut = !shift || CASH_OUT.shift === shift ? CASH_OUT.amount : 0;
  const onAccount = sum(
    sold.map((s) => sum([totalOf(s), s.tip ?? 0, -sum(s.tenders(totalOf(s)).map(([, a]) => a))])),
  );
  return {
    gross,
    discounts,
    promotions,
    net: sum([gross, -discounts, -promotions]),
    vat,
    totalSales: sum([gross, -discounts, -promotions, vat]),
    tips: sum(sold.map((s) => s.tip ?? 0)),
    refunds,
    cashTaken,
    cash,
    card,
    cashIn,
    cashOut,
    onAccount,
    payments,
  };
}

const LUNCH = figures("lunch");
const DINNER = figures("dinner");
const DAY = figures();
const LUNCH_OPENS = FLOAT;
const LUNCH_EXPECTED = sum([LUNCH_OPENS, LUNCH.cash, LUNCH.cashIn, -LUNCH.cashOut]);
const DINNER_EXPECTED = sum([LUNCH_EXPECTED, DINNER.cash, DINNER.cashIn, -DINNER.cashOut]);

/** The day's table, under the keys the screens show it by. */
const DAY_TABLE: Record<string, number> = {
  gross_sales: DAY.gross,
  discounts: DAY.discounts,
  promotions: DAY.promotions,
  net_sales: DAY.net,
  vat: DAY.vat,
  total_sales: DAY.totalSales,
  tips: DAY.tips,
  refunds: DAY.refunds,
  method_cash: DAY.cash,
  method_card: DAY.card,
  received_total: sum([DAY.cash, DAY.card]),
  opening_cash: FLOAT,
  cash_takings: DAY.cash,
  cash_in: DAY.cashIn,
  cash_out: DAY.cashOut,
  expected_cash: DINNER_EXPECTED,
  on_account_sales: DAY.onAccount,
  customer_payments: DAY.payments,
  // The guest owes the rest of the term sale less the payment toward it.
  outstanding_credit: sum([DAY.onAccount, -ACCOUNT_PAYMENT]),
};

const DAY_KEYS = Object.keys(DAY_TABLE);

/** The same figures as the day's tickets print them, a minus before what is taken off. */
const DAY_LINES: Record<string, number> = {
  "Gross Sales": DAY.gross,
  Discounts: off(DAY.discounts),
  Promotions: off(DAY.promotions),
  "Net Sales": DAY.net,
  VAT: DAY.vat,
  "Total Sales": DAY.totalSales,
  Tips: DAY.tips,
  Refunds: off(DAY.refunds),
  Cash: DAY.cash,
  Card: DAY.card,
  "Payments Received": DAY_TABLE.received_total,
  "Opening Cash": FLOAT,
  "Cash Takings": DAY.cash,
  "Cash In": DAY.cashIn,
  "Cash Out": off(DAY.cashOut),
  "Expected Cash": DINNER_EXPECTED,
  "On-Account Sales": DAY.onAccount,
  "Customer Payments": DAY.payments,
  "Outstanding Customer Credit": DAY_TABLE.outstanding_credit,
};

/** A shift's Z ticket, minus the on-account line another change adds to it. */
function shiftZLines(f: ReturnType<typeof figures>, opening: number, expected: number) {
  return {
    "Gross Sales": f.gross,
    Discounts: off(f.discounts),
    Promotions: off(f.promotions),
    "Net Sales": f.net,
    Tax: f.vat,
    "Total Sales": f.totalSales,
    Tips: f.tips,
    Cash: f.cash,
    Card: f.card,
    Refunds: off(f.refunds),
    "Opening Balance": opening,
    "Cash Sales": f.cash,
    "Cash In": f.cashIn,
    "Cash Out": f.cashOut,
    "Expected Cash": expected,
    "Actual Cash": expected,
    Difference: 0,
  };
}

let printer: LoopbackPrinter;
let owner: PocketBase;
let registerId = "";
let nadia = "";
let karim = "";
let promotionId = "";
const products: Record<string, string> = {};

const suite = browserSuite(
  {
    admin: OWNER,
    seed: async (root, server) => {
      printer = await startLoopbackPrinter();
      const [settings] = await root.collection("settings").getFullList();
      await root.collection("settings").update(settings.id, {
        showTipsOption: true,
        currencySymbol: "DA",
        currencyPosition: "after",
        currencySpace: true,
      });
      const mains = await root
        .collection("categories")
        .create({ name: "Mains", icon: "Soup", is_active: true, sort_order: 0 });
      for (const s of ALL)
        products[s.dish] ??= (
          await root
            .collection("products")
            .create({ name: s.dish, price: s.price, category: mains.id, is_active: true })
        ).id;
      registerId = (
        await root.collection("cash_registers").create({
          name: "Front",
          initial_balance: FLOAT,
          is_active: true,
          accept: ["cash", "card"],
        })
      ).id;
      nadia = (await creditCustomer(root)).id;
      karim = (await root.collection("customers").create({ name: "Karim", phone: "0622222222" }))
        .id;
      promotionId = (
        await root.collection("promotions").create({
          name: "Happy hour",
          type: "discount_fixed",
          isActive: true,
          config: { value: 2, discount_type: "fixed" },
        })
      ).id;
      owner = await memberClient(server.url, OWNER);
      await owner.send("/api/cash-drawer/set-pin", { method: "POST", body: { pin: PIN } });
      // A point is worth 0.10; none earned, so Karim's points move by the redemption alone.
      const [loyalty] = await root.collection("loyalty_settings").getFullList();
      await root
        .collection("loyalty_settings")
        .update(loyalty.id, { enabled: true, earn_rate: 0, redeem_rate: 0.1 });
      await owner.send("/api/loyalty/adjust", {
        method: "POST",
        body: { customerId: karim, points: 100, reason: "welcome", pin: PIN },
      });
    },
  },
  90_000,
);
afterAll(() => printer?.close());

let page: Page;
const goto = (path: string) => page.goto(baseUrl() + path);

/** The owner at the till of a terminal whose receipts, at 10 % VAT, print on the loopback printer. */
const openTerminal = () =>
  openTillTerminal(
    suite.browser,
    suite.server.url,
    OWNER,
    {
      escposPrinterType: "network",
      networkPrinterHost: "127.0.0.1",
      networkPrinterPort: printer.port,
      invoiceSettings: {
        taxRate: VAT_RATE,
        taxName: "VAT",
        invoicePrefix: "INV-",
        currentInvoiceNumber: 1,
        footerMessage: "Thank you",
        dailyReportFormat: "thermal",
        showLogo: false,
        showTax: true,
        showCashierName: true,
        showCustomerInfo: false,
      },
    },
    forwardTcpPrinting,
    { quenzo_default_printer: JSON.stringify({ autoPrintAfterPayment: true }) },
  );

/** A ticket's "label … amount" lines as label → signed amount, the first of each label. */
function amountsOf(lines: string[]): Record<string, number> {
  const out: Record<string, number> = {};
  for (const line of lines) {
    const m = /^\s*(\S.*?)[\s.]+(-?)\+?(\d+\.\d\d) DA$/.exec(line);
    // `|| 0`: a printed "-0.00" reads as nought.
    if (m && !(m[1] in out)) out[m[1]] = Number(`${m[2]}${m[3]}`) || 0;
  }
  return out;
}

/** The next printed job with a line matching `marker`, decoded; the jobs before it are dropped. */
async function printedWith(marker: RegExp, what: string): Promise<string[]> {
  const seen: string[] = [];
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    while (printer.jobs.length > 0) {
      const lines = printedTexts(decodeEscPos(printer.jobs.shift()!));
      if (lines.some((l) => marker.test(l))) return lines;
      seen.push(lines.slice(0, 6).join(" / "));
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${what}: no job printed ${marker}; printed: ${seen.join(" | ") || "nothing"}`);
}

/** The amounts a ticket prints for `expected`'s labels, with the whole ticket on a miss. */
function expectAmounts(lines: string[], expected: Record<string, number>, what: string) {
  const printed = amountsOf(lines);
  const read = Object.fromEntries(Object.keys(expected).map((k) => [k, printed[k]]));
  expect(read, `${what}:\n${lines.join("\n")}`).toEqual(expected);
}

/** The first amount in `text`, with the minus printed before it (or before its symbol). */
const money = (text: string) => {
  const m = /(-)?[^\d-]{0,4}(\d+\.\d\d)/.exec(text);
  return m ? Number(`${m[1] ?? ""}${m[2]}`) || 0 : NaN;
};

/** A ticket from its "Sales" band on, where the day's figures start. */
function fromSales(lines: string[], what: string): string[] {
  const start = lines.findIndex((l) => /^(--- )?sales( ---)?$/i.test(l.trim()));
  expect(start, `${what} has no Sales band:\n${lines.join("\n")}`).toBeGreaterThanOrEqual(0);
  return lines.slice(start);
}

/** The amount shown after `label` in a block's text. */
function after(text: string, label: string): number {
  const at = text.indexOf(label);
  return at < 0 ? NaN : money(text.slice(at + label.length));
}

const shiftDialog = () => page.getByTestId("cash-session-dialog");
async function openShiftDialog() {
  await goto("/dashboard");
  await page.getByRole("button", { name: "More" }).first().click();
  await page.getByTestId("more-cash-shift").click();
  await shiftDialog().waitFor();
}

/** Opens the register's shift with `float`, the drawer's cash: no reason is asked. */
async function openShift(float: number) {
  await openShiftDialog();
  await shiftDialog().getByRole("heading", { name: "Open Cash Drawer" }).waitFor();
  await page.locator('[name="shift-opening-balance"]').fill(String(float));
  await page.getByTestId("shift-open-submit").click();
  await page.getByTestId("shift-status").waitFor();
  await expect
    .poll(() => page.getByTestId("shift-expected").innerText(), { timeout: 20_000 })
    .toMatch(new RegExp(float.toFixed(2)));
  await page.keyboard.press("Escape");
  await shiftDialog().waitFor({ state: "hidden" });
}

async function moveCash(direction: "Cash In" | "Cash Out", amount: number, reason: string) {
  await openShiftDialog();
  await page.getByRole("radio", { name: direction }).click();
  await page.locator('[name="shift-movement-amount"]').fill(String(amount));
  await page.locator('[name="shift-movement-reason"]').fill(reason);
  await page.getByTestId("shift-movement-submit").click();
  const label = direction === "Cash In" ? "Cash In" : "Cash Out";
  await expect
    .poll(async () => after(await page.getByTestId("shift-summary").innerText(), label), {
      timeout: 20_000,
      message: `${direction} ${amount} in the shift dialog`,
    })
    .toBe(amount);
  await page.keyboard.press("Escape");
  await shiftDialog().waitFor({ state: "hidden" });
}

/** The shift dialog's figures match the shift's, then it closes counting the expected cash. */
async function closeShift(
  name: Shift,
  f: ReturnType<typeof figures>,
  opening: number,
  expected: number,
) {
  await openShiftDialog();
  const want = {
    "Opening Balance": opening,
    "Cash Sales": f.cashTaken,
    "Cash In": f.cashIn,
    "Cash Out": f.cashOut,
    "Expected Cash": expected,
  };
  const read = async () => {
    const text = await page.getByTestId("shift-summary").innerText();
    return Object.fromEntries(Object.keys(want).map((k) => [k, after(text, k)]));
  };
  await expect
    .poll(read, { timeout: 20_000, message: `the ${name} shift dialog's figures` })
    .toEqual(want);
  if (f.refunds > 0)
    expect(after(await page.getByTestId("shift-summary").innerText(), "Cash Refunds")).toBe(
      f.refunds,
    );
  await page.getByTestId("shift-close-open").click();
  expect(money(await page.getByTestId("shift-close-expected").innerText())).toBe(expected);
  await page.locator('[name="shift-counted-cash"]').fill(expected.toFixed(2));
  expect(money(await page.getByTestId("shift-difference").innerText())).toBe(0);
  await page.getByTestId("shift-close-submit").click();
  const z = await printedWith(/Z REPORT #/, `the ${name} shift's Z`);
  expectAmounts(z, shiftZLines(f, opening, expected), `the ${name} shift's Z ticket`);
  if (await shiftDialog().isVisible()) await page.keyboard.press("Escape");
  await shiftDialog().waitFor({ state: "hidden" });
}

const product = (name: string) => page.locator('[data-testid="till-product"]', { hasText: name });

async function toTill() {
  await goto("/pos");
  await product("Tagine").waitFor();
}

/** Types `digits` on the payment dialog's keypad; the first key replaces the amount offered. */
async function keyIn(dialog: Locator, digits: string) {
  for (const key of digits) await dialog.getByRole("button", { name: key, exact: true }).click();
}

/**
 * Rings up `sale` at the till and pays it as `pay` says; the receipt printed after the payment
 * is returned decoded once the success screen says so.
 */
async function sellAtTill(sale: Sale, pay: (dialog: Locator) => Promise<void>) {
  await product(sale.dish).click();
  await page.getByTestId("cart-line").filter({ hasText: sale.dish }).waitFor();
  if (sale.discount) {
    await page.getByTestId("cart-discount-button").click();
    const discount = page.getByTestId("discount-dialog");
    await discount.getByRole("button", { name: /Fixed Amount/ }).click();
    await discount.getByTestId("discount-value").fill(String(sale.discount));
    await discount.getByTestId("discount-apply").click();
    await discount.waitFor({ state: "detached" });
  }
  await page.getByTestId("cart-pay").click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("button", { name: /^Finalize|^Add Payment/ }).waitFor();
  await pay(dialog);
  const success = page.getByTestId("payment-success");
  await success.getByText("Receipt printed").waitFor({ timeout: 30_000 });
  const figuresShown = (await page.getByTestId("payment-success-figures").innerText()).replace(
    /\s+/g,
    " ",
  );
  await success.getByRole("button", { name: "Next order" }).click();
  await success.waitFor({ state: "detached" });
  await page.getByText("Cart is empty").waitFor();
  const receipt = await printedWith(/^TOTAL/, `the ${sale.dish} receipt`);
  return { receipt, figuresShown };
}

/** The receipt's money lines for a sale paid at the till. */
function receiptLines(s: Sale): Record<string, number> {
  const total = sum([totalOf(s), s.tip ?? 0]);
  const lines: Record<string, number> = {
    Subtotal: s.price,
    [`VAT ${VAT_RATE}%`]: vatOf(s),
    TOTAL: total,
  };
  if (s.discount) lines.Discount = off(s.discount);
  if (s.tip) lines.Tip = s.tip;
  for (const [method, amount] of s.tenders(totalOf(s))) lines[`Payment (${method})`] = amount;
  if (s.handed) {
    lines["Cash Tendered"] = s.handed;
    lines["Change Due"] = round(s.handed - totalOf(s));
  }
  return lines;
}

/**
 * The report counts the rest of the term sale as a pending order and asks before printing,
 * though its figures are on the Z.
 */
async function printAnyway() {
  const warning = page.getByTestId("pending-warning");
  await warning.waitFor();
  await warning.getByRole("button", { name: "Print Anyway" }).click();
  await warning.waitFor({ state: "hidden" });
}

const post = async (route: string, body: Record<string, unknown>) =>
  owner.send(route, { method: "POST", body });

/** The till's checkout of `sale` as the pages send it, on the register. */
function checkout(sale: Sale, fields: Record<string, unknown> = {}, order = {}) {
  const total = totalOf(sale);
  return checkoutNewOrder(owner, {
    order: {
      items: [{ id: products[sale.dish], name: sale.dish, quantity: 1, basePrice: sale.price }],
      order_type: "takeaway",
      customer_name: "Walk-in Customer",
      subtotal: sale.price,
      discount: round((sale.discount ?? 0) + (sale.promotion ?? 0) + (sale.loyalty ?? 0)),
      tax: vatOf(sale),
      total,
      source: "POS",
      // The till stamps every sale it creates; the reports read sales by it.
      timestamp: new Date().toISOString(),
      ...order,
    },
    tenders: sale.tenders(total).map(([method, amount]) => ({ method, amount, registerId })),
    tip: 0,
    term: false,
    dueDate: "",
    registerId,
    customerId: "",
    promotionIds: [],
    sessionId: "evening",
    texts: {},
    ...fields,
  });
}

describe("one evening's figures on every screen and ticket", () => {
  it("lunch: a split, cash with change and a tipped card sale print receipts that add up", async () => {
    page = await openTerminal();
    await openShift(LUNCH_OPENS);
    await toTill();

    const split = await sellAtTill(SALES.split, async (dialog) => {
      await keyIn(dialog, "10");
      await dialog.getByRole("button", { name: /^Add Payment/ }).click();
      await dialog.getByRole("button", { name: "Card", exact: true }).click();
      await dialog.getByRole("button", { name: /^Finalize/ }).click();
    });
    expectAmounts(split.receipt, receiptLines(SALES.split), "the split receipt");

    const change = await sellAtTill(SALES.change, async (dialog) => {
      await keyIn(dialog, String(SALES.change.handed));
      await dialog.getByRole("button", { name: /^Finalize/ }).click();
    });
    expectAmounts(change.receipt, receiptLines(SALES.change), "the cash receipt");
    expect(change.figuresShown).toContain(
      `Change ${round(SALES.change.handed - totalOf(SALES.change)).toFixed(2)} DA`,
    );

    const tipped = await sellAtTill(SALES.tipped, async (dialog) => {
      await dialog.getByRole("button", { name: "Custom", exact: true }).click();
      await dialog.getByRole("textbox", { name: "Tip" }).fill(String(SALES.tipped.tip));
      await dialog.getByRole("button", { name: "Card", exact: true }).click();
      const due = sum([totalOf(SALES.tipped), SALES.tipped.tip]).toFixed(2);
      await expect
        .poll(() => dialog.getByRole("textbox", { name: "Amount" }).inputValue())
        .toBe(due);
      await dialog.getByRole("button", { name: /^Finalize/ }).click();
    });
    expectAmounts(tipped.receipt, receiptLines(SALES.tipped), "the tipped receipt");

    const orders = await suite.root.collection("orders").getFullList({ sort: "created" });
    expect(orders.map((o) => [o.total, o.tip, o.payment_status])).toEqual([
      [totalOf(SALES.split), 0, "paid"],
      [totalOf(SALES.change), 0, "paid"],
      [totalOf(SALES.tipped), SALES.tipped.tip, "paid"],
    ]);
    expect(orders[1]).toMatchObject({
      cash_tendered: SALES.change.handed,
      change_given: round(SALES.change.handed - totalOf(SALES.change)),
    });
  }, 240_000);

  it("lunch: a cash-in and a refund, then the shift dialog and its Z read the lunch", async () => {
    await moveCash("Cash In", CASH_IN.amount, "Change for the till");
    const sold = await checkout(SALES.refunded);
    expect(sold.order.status, "the sale to refund is completed").toBe("completed");
    const refund = await post("/api/refund/order", {
      orderId: sold.order.id,
      registerId,
      reason: "Cold",
      pin: PIN,
    });
    expect(refund, "the refund").not.toHaveProperty("needsConfirmation");
    await closeShift("lunch", LUNCH, LUNCH_OPENS, LUNCH_EXPECTED);
  }, 240_000);

  it("dinner: a discount at the till, a promotion, points, a term sale, a payment and a cash-out", async () => {
    await openShift(LUNCH_EXPECTED);
    await toTill();
    const discounted = await sellAtTill(SALES.discounted, async (dialog) => {
      await dialog.getByRole("button", { name: /^Finalize/ }).click();
    });
    expectAmounts(discounted.receipt, receiptLines(SALES.discounted), "the discounted receipt");

    await checkout(
      SALES.promoted,
      { promotionIds: [promotionId] },
      {
        applied_promotions: [
          { promotionId, name: "Happy hour", discountAmount: SALES.promoted.promotion },
        ],
      },
    );

    // The till holds the points on the live order, then the checkout books them.
    const redeemed = SALES.redeemed;
    const points = Math.round(redeemed.loyalty / 0.1);
    const live = await owner.collection("orders").create({
      status: "pending",
      items: [
        {
          id: products[redeemed.dish],
          name: redeemed.dish,
          quantity: 1,
          basePrice: redeemed.price,
        },
      ],
      order_type: "takeaway",
      subtotal: redeemed.price,
      discount: redeemed.loyalty,
      tax: vatOf(redeemed),
      total: totalOf(redeemed),
      customer_id: karim,
      loyalty_points_redeemed: points,
      loyalty_redeem_value: redeemed.loyalty,
      source: "POS",
      timestamp: new Date().toISOString(),
    });
    const held = await post("/api/loyalty/authorize-redeem", {
      customerId: karim,
      orderId: live.id,
      points,
    });
    expect(held.value, `${points} points are worth ${redeemed.loyalty}`).toBe(redeemed.loyalty);
    await checkout(
      redeemed,
      { orderId: live.id, create: false, customerId: karim },
      {
        customer_id: karim,
        loyalty_points_redeemed: points,
        loyalty_redeem_value: redeemed.loyalty,
      },
    );
    expect((await suite.root.collection("customers").getOne(karim)).loyalty_points).toBe(
      100 - points,
    );

    const term = await checkout(
      SALES.onAccount,
      { term: true, dueDate: "2030-01-31", customerId: nadia },
      { customer_id: nadia },
    );
    await post("/api/customers/payments", {
      customerId: nadia,
      orderId: term.order.id,
      amount: ACCOUNT_PAYMENT,
      method: "cash",
      registerId,
      note: "",
    });
    await moveCash("Cash Out", CASH_OUT.amount, "Bread");
    await closeShift("dinner", DINNER, LUNCH_EXPECTED, DINNER_EXPECTED);
  }, 240_000);

  it("the sales report, Calculate Net and its print, and the day's Z read the table", async () => {
    await goto("/reports");
    await page.getByTestId("reports-page").waitFor();
    expect(
      await dayFigureValues(page.getByTestId("day-figures"), DAY_KEYS),
      "the sales report",
    ).toEqual(DAY_TABLE);

    await page.getByTestId("print-z").click();
    await printAnyway();
    const z = await printedWith(/Gross Sales/, "the day's Z");
    expectAmounts(fromSales(z, "the day's Z"), DAY_LINES, "the day's Z");

    await page.getByTestId("calculate-net").click();
    const net = page.getByTestId("net-calculation");
    expect(
      await dayFigureValues(net.getByTestId("net-day-figures"), DAY_KEYS),
      "Calculate Net",
    ).toEqual(DAY_TABLE);
    await expect.poll(() => net.getByTestId("opening-cash").inputValue()).toBe(String(FLOAT));
    await net.getByTestId("net-difference-none").waitFor();
    await net.getByTestId("closing-cash").fill(DINNER_EXPECTED.toFixed(2));
    expect(money(await net.getByTestId("net-expected").innerText())).toBe(DINNER_EXPECTED);
    await expect
      .poll(async () => money(await net.getByTestId("net-difference").innerText()))
      .toBe(0);
    await net.getByTestId("save-and-print").click();
    await printAnyway();
    await net.waitFor({ state: "hidden" });
    const closure = await printedWith(/Gross Sales/, "the closure's print");
    expectAmounts(fromSales(closure, "the closure's print"), DAY_LINES, "the closure's print");
    const [stored] = await suite.root.collection("zreport_snapshots").getFullList();
    expect(stored).toMatchObject({
      opening_cash: FLOAT,
      closing_cash: DINNER_EXPECTED,
      expected_cash: DINNER_EXPECTED,
      difference: 0,
    });
  }, 240_000);

  it("the owner analytics and the register screen read the same table", async () => {
    await goto("/owner-analytics");
    await page.getByTestId("owner-analytics-page").waitFor();
    expect(
      await dayFigureValues(page.getByTestId("owner-day-figures"), DAY_KEYS),
      "owner analytics",
    ).toEqual(DAY_TABLE);

    // The drawer's cash in and out add up to its balance; the card money sits beside it.
    await goto("/cash-management");
    await page.getByTestId("cash-page").waitFor();
    const front = page.getByTestId("register-row").filter({ hasText: "Front" });
    const drawerIn = sum([DAY.cashTaken, DAY.cashIn]);
    const drawerOut = sum([DAY.refunds, DAY.cashOut]);
    expect(sum([FLOAT, drawerIn, -drawerOut])).toBe(DINNER_EXPECTED);
    const row = async () => ({
      in: money(await front.getByTestId("register-cash-in").innerText()),
      out: money(await front.getByTestId("register-cash-out").innerText()),
      balance: money(await front.getByTestId("register-balance").innerText()),
    });
    await expect
      .poll(row, { timeout: 20_000, message: "the register row" })
      .toEqual({ in: drawerIn, out: -drawerOut, balance: DINNER_EXPECTED });
    await front.click();
    const drawer = async () => ({
      in: money(await page.getByTestId("drawer-cash-in").innerText()),
      out: money(await page.getByTestId("drawer-cash-out").innerText()),
      other: money(await page.getByTestId("drawer-other-money").innerText()),
    });
    await expect
      .poll(drawer, { timeout: 20_000, message: "the drawer's figures under the movements" })
      .toEqual({ in: drawerIn, out: -drawerOut, other: DAY.card });
  }, 240_000);
});
