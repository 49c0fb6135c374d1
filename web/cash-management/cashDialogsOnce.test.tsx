// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createElement, type ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CashRegister } from "../cash/useCashRegisterStore";
import { PaymentDialog } from "../customers/history/PaymentDialog";
import { ExpenseFormDialog } from "../expenses/ExpenseFormDialog";
import { CashOutDialog, TransferDialog } from "./CashDialogs";

const register = (id: string, balance: number) =>
  ({
    id,
    name: id,
    currentBalance: balance,
    status: "active",
    accept: ["cash"],
  }) as CashRegister;
const registers = [register("main", 500), register("safe", 0)];

/** A submit the server has not answered yet: it resolves when the test says so. */
function pendingSubmit(answer: unknown) {
  let answerNow = () => {};
  const submit = vi.fn(
    () =>
      new Promise((resolve) => {
        answerNow = () => resolve(answer);
      }),
  );
  return { submit, answer: () => answerNow() };
}

type Case = [
  name: string,
  dialog: (submit: () => Promise<unknown>) => ReactElement,
  button: string,
  prepare?: () => void,
];

const cases: Case[] = [
  [
    "cash out",
    (submit) =>
      createElement(CashOutDialog, {
        open: true,
        onOpenChange: () => {},
        onSubmit: submit as never,
      }),
    "cash-out-confirm",
    () => {
      fireEvent.change(document.querySelector('[name="cash-out-amount"]')!, {
        target: { value: "20" },
      });
      fireEvent.change(document.querySelector('[name="cash-out-remark"]')!, {
        target: { value: "Supplier" },
      });
    },
  ],
  [
    "transfer",
    (submit) =>
      createElement(TransferDialog, {
        draft: { fromRegisterId: "main", toRegisterId: "safe", amount: "50", description: "Bank" },
        editing: false,
        onChange: () => {},
        onClose: () => {},
        onSubmit: submit,
        registers,
      }),
    "transfer-confirm",
  ],
  [
    "customer payment",
    (submit) =>
      createElement(PaymentDialog, {
        draft: {
          id: "",
          orderId: "",
          amount: "30",
          method: "cash",
          note: "",
          destinationId: "main",
        },
        onChange: () => {},
        onClose: () => {},
        onSave: submit,
        busy: false,
        registers,
      }),
    "payment-save",
  ],
  [
    "expense",
    (submit) =>
      createElement(ExpenseFormDialog, {
        values: {
          description: "Gas",
          amount: "15",
          time: "",
          date: new Date(2026, 0, 5),
          categoryId: "cat",
          sourceId: "main",
          note: "",
          receiptFile: null,
          hasReceipt: false,
          removeReceipt: false,
        },
        onChange: () => {},
        onClose: () => {},
        onSave: submit,
        saving: false,
        categories: [{ id: "cat", name: "Utilities" }],
        registers: [{ id: "main", name: "main" }],
        onNewCategory: () => {},
      }),
    "expense-save",
  ],
];

afterEach(cleanup);

describe("a dialog that moves cash submits once", () => {
  it.each(cases)(
    "%s: a double tap sends one request; after the answer it can send again",
    async (_, dialog, button, prepare) => {
      // The cash-out dialog stays open when its submit answers false, as after a refusal.
      const { submit, answer } = pendingSubmit(false);
      render(dialog(submit));
      prepare?.();
      const confirm = screen.getByTestId(button);
      act(() => {
        confirm.click();
        confirm.click();
      });
      fireEvent.click(confirm);
      expect(submit).toHaveBeenCalledTimes(1);
      expect(confirm).toHaveProperty("disabled", true);

      await act(async () => answer());
      await waitFor(() => expect(confirm).toHaveProperty("disabled", false));
      fireEvent.click(confirm);
      expect(submit).toHaveBeenCalledTimes(2);
    },
  );
});

describe("an amount a tired hand types", () => {
  it.each([
    ["1o0", "Enter digits only, such as 12.50."],
    ["-20", "This cannot be negative."],
  ])("cash out %j stays as typed, says %j and is not sent", async (typed, message) => {
    const submit = vi.fn(async () => true);
    render(createElement(CashOutDialog, { open: true, onOpenChange: () => {}, onSubmit: submit }));
    const amount = document.querySelector('[name="cash-out-amount"]') as HTMLInputElement;
    fireEvent.change(amount, { target: { value: typed } });
    fireEvent.change(document.querySelector('[name="cash-out-remark"]')!, {
      target: { value: "Supplier" },
    });
    expect(amount.value).toBe(typed);
    expect(screen.getByText(message)).toBeTruthy();
    await act(async () => screen.getByTestId("cash-out-confirm").click());
    expect(submit).not.toHaveBeenCalled();
    expect(amount.value).toBe(typed);
  });
});
