// The money screens in a plain browser against our own data server: an administrator runs two
// registers (a cash-out, a transfer seen from both sides, the CSV), logs and edits an expense
// with a receipt, and keeps a customer (the form's checks, a payment, the export, the statement
// preview); the expenses screen is then drawn right to left in Arabic.
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { decodeEscPos, printedTexts } from "../../printing/testing/escposDecoder";
import { browserSuite, toastText } from "./browserSuite";
import { switchLanguage } from "./harness";
import { printToLoopback, startLoopbackPrinter } from "./loopbackPrinter";
import { png } from "./pictures";

const ADMIN = { name: "chef", password: "chef-password-1" };

let page: Page;
const registers: Record<string, string> = {};

const suite = browserSuite({
  admin: ADMIN,
  seed: async (root) => {
    for (const [name, balance] of [
      ["Front", 100],
      ["Back", 50],
    ] as const) {
      const r = await root
        .collection("cash_registers")
        .create({ name, initial_balance: balance, is_active: true, accept: ["cash"] });
      registers[name] = r.id;
    }
    await root.collection("expense_categories").create({ name: "Utilities", is_active: true });
  },
});
beforeAll(async () => {
  ({ page } = await suite.signIn());
});

const balanceOf = async (name: string) =>
  (await suite.root.collection("cash_registers").getOne(registers[name])).current_balance;
const open = async (path: string, testId: string) => {
  await page.goto(new URL(path, page.url()).toString());
  await page.getByTestId(testId).waitFor();
};
const choose = async (
  scope: Page | ReturnType<Page["getByTestId"]>,
  label: string,
  option: RegExp,
) => {
  await scope.getByRole("button", { name: label, exact: true }).click();
  await page.getByRole("option", { name: option }).click();
};

describe("cash management", () => {
  it("records a cash-out and a transfer, seen In and Out, and exports the register", async () => {
    await open("/cash-management", "cash-page");
    await page.getByTestId("register-row").filter({ hasText: "Front" }).click();
    await page.getByTestId("movement-add").click();
    await page.getByRole("menuitem", { name: "Cash out" }).click();
    await page.locator('[name="cash-out-amount"]').fill("10");
    await page.getByRole("button", { name: "Validate" }).click();
    await page.getByText("The amount and the description are required").waitFor();
    await page.locator('[name="cash-out-remark"]').fill("Float");
    await page.getByRole("button", { name: "Validate" }).click();
    await toastText(page, "Transaction added successfully");

    await page.getByTestId("transfer-open").click();
    const dialog = page.getByTestId("transfer-dialog");
    await choose(dialog, "From Register", /^Front/);
    await choose(dialog, "To Register", /^Back/);
    await page.locator('[name="transfer-amount"]').fill("20");
    await page.locator('[name="transfer-description"]').fill("Shift change");
    await page.getByTestId("transfer-confirm").click();
    await toastText(page, "Transfer completed successfully");
    expect([await balanceOf("Front"), await balanceOf("Back")]).toEqual([70, 70]);

    const badge = page.getByTestId("movement-badge");
    await badge.filter({ hasText: "Transfert Out" }).waitFor();
    await page.getByTestId("register-row").filter({ hasText: "Back" }).click();
    await badge.filter({ hasText: "Transfert In" }).waitFor();

    const download = page.waitForEvent("download");
    await page.getByTestId("cash-export").click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^transactions-Back-\d{8}\.csv$/);
    const csv = await readFile((await file.path())!, "utf8");
    expect(csv.split("\n")[1]).toMatch(
      /^"[^"]+","IN","transfer_out","20","Shift change \| Front → Back","","Back"$/,
    );
    expect(csv).toContain('"","","TOTAL IN","20","","",""');
  }, 60_000);

  it("prints the register's movements on a loopback receipt printer", async () => {
    const printer = await startLoopbackPrinter();
    await page.evaluate(() => localStorage.setItem("quenzo_test_hooks", "1"));
    await open("/cash-management", "cash-page");
    await printToLoopback(page, printer.port);
    await page.getByTestId("register-row").filter({ hasText: "Back" }).click();
    await page.getByTestId("movement-badge").filter({ hasText: "Transfert In" }).waitFor();
    await page.getByTestId("cash-print").click();
    const job = await printer.nextJob();
    printer.close();
    const lines = printedTexts(decodeEscPos(job));
    expect(lines).toContain("Back");
    expect(lines.some((l) => / Transfer \.+ \+\D*20\.00\D*$/.test(l))).toBe(true);
    expect(lines.some((l) => /^Count \.+ 1$/.test(l))).toBe(true);
  }, 60_000);

  it("shows registers and movements as cards on a phone-wide screen", async () => {
    await page.setViewportSize({ width: 390, height: 800 });
    try {
      await open("/cash-management", "cash-page");
      const front = page.getByTestId("register-card").filter({ hasText: "Front" });
      await front
        .getByTestId("register-balance")
        .getByText(/70\.00/)
        .waitFor();
      expect(await page.getByRole("table").count()).toBe(0);
      await front.getByRole("button", { pressed: false }).first().click();
      const transfer = page.getByTestId("movement-card").filter({ hasText: "Shift change" });
      await transfer.getByTestId("movement-badge").getByText("Transfert Out").waitFor();
      expect(await transfer.getByTestId("movement-amount").textContent()).toMatch(/^-\D*20\.00/);
      // Without the sideways scroll of the table, the page is no wider than the screen.
      expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(
        390,
      );
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 });
    }
  }, 60_000);
});

describe("expenses", () => {
  it("logs an expense with a picture receipt, edits it, and moves the register with it", async () => {
    await open("/expenses", "expenses-page");
    await page.getByTestId("log-expense").click();
    const form = page.getByTestId("expense-form");
    await form.locator('[name="description"]').fill("Gas bill");
    await form.locator('[name="amount"]').fill("40");
    await choose(form, "Category", /Utilities/);
    await choose(form, "Payment Source (Register)", /Front/);
    await form
      .getByTestId("receipt-input")
      .setInputFiles({ name: "bill.png", mimeType: "image/png", buffer: png() });
    await form.getByTestId("expense-save").click();
    await form.waitFor({ state: "detached" });
    const row = page.getByTestId("expense-row").filter({ hasText: "Gas bill" });
    await row.waitFor();
    const [expense] = await suite.root.collection("expenses").getFullList();
    expect([expense.amount, expense.created_by, !!expense.receipt]).toEqual([40, ADMIN.name, true]);
    expect(await balanceOf("Front")).toBe(30);

    await row.click();
    await page.getByTestId("expense-detail").getByRole("button", { name: "Edit" }).click();
    await form.locator('[name="amount"]').fill("55");
    await form.getByTestId("expense-save").click();
    await form.waitFor({ state: "detached" });
    await page.getByTestId("expense-row").filter({ hasText: "55" }).waitFor();
    expect(await balanceOf("Front")).toBe(15);
    const movement = await suite.root
      .collection("cash_transactions")
      .getFirstListItem(suite.root.filter("related_expense_id = {:id}", { id: expense.id }));
    expect(movement.amount).toBe(55);

    await page.getByTestId("expense-row").first().click();
    await page.getByRole("tab", { name: "History" }).click();
    await page.getByTestId("expense-history").getByText("Edited").first().waitFor();
    await page.keyboard.press("Escape");
  }, 60_000);
});

describe("customers", () => {
  it("checks the form, creates a customer, takes a payment, exports and previews the statement", async () => {
    await open("/customers", "customers-page");
    await page.getByTestId("customer-new").click();
    await page.getByRole("button", { name: /Save Client/ }).click();
    await page.getByText("Full Name is required").waitFor();
    await page.getByText("Phone Number is required").waitFor();
    await page.getByPlaceholder("Jane Doe").fill("Blue Door & Co");
    await page.getByPlaceholder("+1 555 0100").fill("0555 123 456");
    await page.getByRole("button", { name: /Save Client/ }).click();
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await page.getByPlaceholder("Search customers...").fill("blue");
    const row = page.getByTestId("customer-row").filter({ hasText: "Blue Door & Co" });
    await row.waitFor();
    const customer = await suite.root
      .collection("customers")
      .getFirstListItem(suite.root.filter("name = {:n}", { n: "Blue Door & Co" }));
    expect(customer.id).toHaveLength(15);

    await row.getByRole("button", { name: "Financial History" }).click();
    await page.getByTestId("history-page").waitFor();
    await page.getByTestId("payment-add").click();
    await page.locator('[name="payment-amount"]').fill("25");
    await page.getByTestId("payment-save").click();
    await toastText(page, "Payment added");
    await page.getByTestId("activity-payment").waitFor();
    await page.getByTestId("history-balance").filter({ hasText: "credit" }).waitFor();
    const movements = await suite.root
      .collection("cash_transactions")
      .getFullList({ filter: suite.root.filter("operation_type = 'payment'") });
    expect(movements.map((m) => [m.amount, m.description, m.register_id])).toEqual([
      [25, "Client Payment (Blue Door & Co)", registers.Back],
    ]);

    const download = page.waitForEvent("download");
    await page.getByTestId("history-export").click();
    expect((await download).suggestedFilename()).toMatch(
      /^financial-payments-Blue-Door-Co-\d{8}\.csv$/,
    );

    await open(`/customers/view/financial-history/print?id=${customer.id}`, "statement-preview");
    await page.getByText("80mm THERMAL PREVIEW").waitFor({ timeout: 20_000 });
  }, 60_000);
});

describe("in Arabic", () => {
  it("draws the expenses screen right to left", async () => {
    await switchLanguage(page, "ar");
    await open("/expenses", "expenses-page");
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.getByText("إدارة المصاريف").waitFor();
  });
});
