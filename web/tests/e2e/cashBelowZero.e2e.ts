// A manager's cash-out or cash expense that would take a register below zero is asked about
// first, with the refund's question and figures: nothing is written on Cancel, and the register
// goes below zero on Continue. The cash-out in English, the expense in Arabic.
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { buildDictionary, slots } from "../../i18n/slots";
import { browserSuite, toastText } from "./browserSuite";
import { switchLanguage } from "./harness";
import { createMember } from "./session";

const OUT = process.env.QUENZO_E2E_OUT ?? tmpdir();
const OWNER = { name: "owner", password: "owner-password-1" };
const MANAGER = { name: "nadia", password: "nadia-password-1" };
const arabic = buildDictionary(slots.ar);
const registers: Record<string, string> = {};

const suite = browserSuite({
  admin: OWNER,
  seed: async (root) => {
    for (const [name, balance] of [
      ["Front", 3062.5],
      ["Bar", 100],
    ] as const)
      registers[name] = (
        await root
          .collection("cash_registers")
          .create({ name, initial_balance: balance, is_active: true, accept: ["cash"] })
      ).id;
    await root.collection("expense_categories").create({ name: "Repairs", is_active: true });
    await createMember(root, MANAGER, "custom", { role_key: "manager" });
  },
});

const balanceOf = async (name: string) =>
  (await suite.root.collection("cash_registers").getOne(registers[name])).current_balance;
const movementsOf = (name: string) =>
  suite.root
    .collection("cash_transactions")
    .getFullList({ filter: suite.root.filter("register_id = {:id}", { id: registers[name] }) });

/** A text as read: without the isolates that keep its amounts left to right. */
const read = async (locator: Locator) =>
  (await locator.innerText()).replace(/[\u2066-\u2069]/g, "");

async function choose(page: Page, scope: Locator, label: string, option: RegExp) {
  await scope.getByRole("button", { name: label, exact: true }).click();
  await page.getByRole("option", { name: option }).click();
}

describe("below zero", () => {
  it("asks before a cash-out of 99,999 from a drawer holding 3,062.50", async () => {
    const { page, goto } = await suite.signIn({ account: MANAGER });
    const cashOut = async () => {
      await page.getByTestId("movement-add").click();
      await page.getByRole("menuitem", { name: "Cash out" }).click();
      await page.locator('[name="cash-out-amount"]').fill("99999");
      await page.locator('[name="cash-out-remark"]').fill("Supplier cash");
      await page.getByRole("button", { name: "Validate" }).click();
    };
    await goto("/cash-management");
    await page.getByTestId("register-row").filter({ hasText: "Front" }).click();
    await cashOut();
    const question = page.getByTestId("register-negative");
    await question.getByText("Cash register will go negative").waitFor();
    expect(await read(question.getByText(/^This will make/))).toBe(
      "This will make the cash register balance negative. Current balance: 3062.50 DA, amount: 99999.00 DA, resulting balance: -96936.50 DA. Do you want to continue?",
    );
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(OUT, "cash-out-below-zero-en.png") });
    await question.getByRole("button", { name: "Cancel" }).click();
    await question.waitFor({ state: "detached" });
    expect(await balanceOf("Front")).toBe(3062.5);
    expect(await movementsOf("Front")).toEqual([]);

    // The cash-out dialog is still there with what was typed; this time the manager goes on.
    await page.getByRole("button", { name: "Validate" }).click();
    await question.getByRole("button", { name: "Continue" }).click();
    await toastText(page, "Transaction added successfully");
    expect(await balanceOf("Front")).toBe(-96936.5);
    expect((await movementsOf("Front")).map((m) => m.amount)).toEqual([99999]);
    await page.close();
  }, 90_000);

  it("asks in Arabic before a cash expense takes the bar's register below zero", async () => {
    const { page, goto } = await suite.signIn({ account: MANAGER });
    await switchLanguage(page, "ar");
    await goto("/expenses");
    await page.getByTestId("expenses-page").waitFor();
    await page.getByTestId("log-expense").click();
    const form = page.getByTestId("expense-form");
    await form.locator('[name="description"]').fill("Fridge repair");
    await form.locator('[name="amount"]').fill("250");
    await choose(page, form, arabic["expenses.modal.category"], /Repairs/);
    await choose(page, form, arabic["expenses.modal.register"], /Bar/);
    await form.getByTestId("expense-save").click();

    const question = page.getByTestId("register-negative");
    await question.getByText("سيصبح رصيد الصندوق سالبًا").waitFor();
    expect(await read(question.getByText(/^سيجعل/))).toBe(
      "سيجعل هذا رصيد الصندوق سالبًا. الرصيد الحالي: 100.00 DA، المبلغ: 250.00 DA، الرصيد الناتج: -150.00 DA. هل تريد المتابعة؟",
    );
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(OUT, "expense-below-zero-ar.png") });
    await question.getByRole("button", { name: arabic["common.continue"] }).click();
    await form.waitFor({ state: "detached" });
    await page.getByTestId("expense-row").filter({ hasText: "Fridge repair" }).waitFor();
    expect(await balanceOf("Bar")).toBe(-150);
    await page.close();
  }, 90_000);
});
