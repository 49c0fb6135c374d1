// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ClientForm } from "./ClientForm";
import type { Customer } from "./useCustomerStore";
import { answerMediaQueries } from "../ui/testing/mediaQueries";

beforeEach(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as never;
  answerMediaQueries();
});
afterEach(cleanup);

const client = {
  id: "c1",
  name: "Ana",
  phone: "555",
  status: "active",
  type: "regular",
  enableCredit: true,
  isUnlimitedCredit: false,
  creditLimit: 100,
  defaultDiscount: 5,
  paymentDueDays: 30,
  gracePeriodDays: 7,
} as unknown as Customer;

const saveButton = () => screen.getByTestId("client-save") as HTMLButtonElement;

describe("the customer form's number fields", () => {
  it.each([
    ["General", /Default Discount/, "defaultDiscount", "1o0", 10],
    ["Payment & Credit", /Limit Amount/, "creditLimit", "-50", 50],
    ["Payment & Credit", /Payment Due/, "paymentDueDays", "3O", 30],
    ["Payment & Credit", /Grace Period/, "gracePeriodDays", "2.5", 2],
  ] as const)(
    "%s: a refused %s keeps Save Client disabled with what was typed",
    (tab, label, key, bad, good) => {
      const onSave = vi.fn();
      render(<ClientForm initialData={client} onSave={onSave} onCancel={vi.fn()} />);
      fireEvent.mouseDown(screen.getByRole("tab", { name: tab }), { button: 0 });
      const field = screen.getByLabelText(label) as HTMLInputElement;
      fireEvent.change(field, { target: { value: bad } });
      expect(field.value).toBe(bad);
      expect(field.getAttribute("aria-invalid")).toBe("true");
      expect(saveButton().disabled).toBe(true);
      fireEvent.keyDown(field, { key: "Enter", ctrlKey: true });
      fireEvent.click(saveButton());
      expect(onSave).not.toHaveBeenCalled();

      fireEvent.change(field, { target: { value: String(good) } });
      expect(saveButton().disabled).toBe(false);
      fireEvent.click(saveButton());
      expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ [key]: good }));
    },
  );
});
