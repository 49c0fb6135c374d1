// A manager's cash-out, transfer or cash expense that would take a register below zero is asked
// about first, with the refund's question and figures: nothing is written on Cancel, and the
// register goes below zero on Continue. The cash-out and a new transfer in English, the expense
// and a transfer's edit in Arabic.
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
      ["Safe", 280],
      ["Office", 0],
      ["Terrace", 40],
      ["Kitchen", 0],
    ] as const)
      registers[name] = (
        await root
          .collection("cash_registers")
          .create({ name, initial_balance: balance, is_active: true, accept: ["cash"] })
      ).id;
    await root.collection("expense_categories").create({ name: "Repairs", is_active: true });
    await root.collection("cash_transactions").create({
      register_id: registers.Terrace,
      transfer_register_id: registers.Kitchen,
      type: "transfert",
      operation_type: "transfer_out",
      amount: 30,
      description: "Float | Terrace → Kitchen",
      category: "Transfert",
      is_system_generated: true,
      transfer_tx_id: "TRANSFER-1700000000000",
    });
    await createMember(root, MANAGER, "custom", { role_key: "manager" });
  },
});

const balanceOf = async (name: string) =>
  (await suite.root.collection("cash_registers").getOne(registers[name])).current_balance;
const movementsOf = (name: string) =>
  suite.root
    .collection("cash_transactions")
    .getFullList({ filter: suite.root.filter("register_id = {:id}", { id: registers[name] }) });

const transfersFrom = async (name: string) =>
  (await movementsOf(name)).map((m) => [m.amount, m.transfer_register_id, m.negative_confirmed]);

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

  it("asks before a transfer takes more than the safe holds, and keeps the entry on Cancel", async () => {
    const { page, goto } = await suite.signIn({ account: MANAGER });
    await goto("/cash-management");
    await page.getByTestId("register-row").filter({ hasText: "Safe" }).click();
    await page.getByTestId("transfer-open").click();
    const dialog = page.getByTestId("transfer-dialog");
    await choose(page, dialog, "From Register", /^Safe/);
    await choose(page, dialog, "To Register", /^Office/);
    await page.locator('[name="transfer-amount"]').fill("300");
    await page.locator('[name="transfer-description"]').fill("To the bank");
    await page.getByTestId("transfer-confirm").click();

    const question = page.getByTestId("register-negative");
    await question.getByText("Cash register will go negative").waitFor();
    expect(await read(question.getByText(/^This will make/))).toBe(
      "This will make the cash register balance negative. Current balance: 280.00 DA, amount: 300.00 DA, resulting balance: -20.00 DA. Do you want to continue?",
    );
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(OUT, "transfer-below-zero-en.png") });
    await question.getByRole("button", { name: "Cancel" }).click();
    await question.waitFor({ state: "detached" });
    expect([await balanceOf("Safe"), await balanceOf("Office")]).toEqual([280, 0]);
    expect(await movementsOf("Safe")).toEqual([]);

    // The dialog kept what was typed; this time the manager goes on, and the yes is stored.
    expect(await page.locator('[name="transfer-amount"]').inputValue()).toBe("300");
    await page.getByTestId("transfer-confirm").click();
    await question.getByRole("button", { name: "Continue" }).click();
    await toastText(page, "Transfer completed successfully");
    await dialog.waitFor({ state: "detached" });
    expect([await balanceOf("Safe"), await balanceOf("Office")]).toEqual([-20, 300]);
    expect(await transfersFrom("Safe")).toEqual([[300, registers.Office, true]]);
    await page.close();
  }, 90_000);

  it("asks in Arabic before a transfer's edit takes the terrace's register below zero", async () => {
    const { page, goto } = await suite.signIn({ account: MANAGER });
    await switchLanguage(page, "ar");
    await goto("/cash-management");
    await page.getByTestId("register-row").filter({ hasText: "Terrace" }).click();
    await page
      .getByTestId("movement-row")
      .filter({ hasText: "Float" })
      .getByRole("button", { name: arabic["common.edit"], exact: true })
      .click();
    const dialog = page.getByTestId("transfer-dialog");
    await dialog.getByText(arabic["register.edit_transfer"]).waitFor();
    await page.locator('[name="transfer-amount"]').fill("90");
    await page.getByTestId("transfer-confirm").click();

    // The edit takes 60 more from a register holding 10.
    const question = page.getByTestId("register-negative");
    await question.getByText("سيصبح رصيد الصندوق سالبًا").waitFor();
    expect(await read(question.getByText(/^سيجعل/))).toBe(
      "سيجعل هذا رصيد الصندوق سالبًا. الرصيد الحالي: 10.00 DA، المبلغ: 60.00 DA، الرصيد الناتج: -50.00 DA. هل تريد المتابعة؟",
    );
    expect(await page.evaluate(() => document.documentElement.dir)).toBe("rtl");
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(OUT, "transfer-edit-below-zero-ar.png") });
    await question.getByRole("button", { name: arabic["common.continue"] }).click();
    await toastText(page, arabic["cash.messages.success_transfer_modified"]);
    expect([await balanceOf("Terrace"), await balanceOf("Kitchen")]).toEqual([-50, 90]);
    expect(await transfersFrom("Terrace")).toEqual([[90, registers.Kitchen, true]]);
    await page.close();
  }, 90_000);
});
