// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { customersApi } from "../../customers/customersApi";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { useLanguageStore } from "../../i18n/translation";
import { useToastStore } from "../../shell/providers/toast";
import { PaymentModal, type PaymentModalProps } from "./PaymentModal";

const cashRegister = { id: "r1", name: "Front", accept: ["cash", "card", "ewallet"] };

function mount(props: Partial<PaymentModalProps> = {}) {
  const onConfirm = props.onConfirm ?? vi.fn(async () => {});
  render(
    <PaymentModal
      open
      onOpenChange={() => {}}
      total={30}
      customer={null}
      registers={[cashRegister]}
      {...props}
      onConfirm={onConfirm}
    />,
  );
  return onConfirm;
}

const key = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const finalize = () => screen.getByRole("button", { name: /^(Finalize|Add Payment)/ });

beforeEach(() => {
  useLanguageStore.setState({ language: "en" });
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
  useToastStore.setState({ toasts: [] });
  useSettingsStore.setState({
    currencySymbol: "$",
    currencyPosition: "before",
    currencySpace: false,
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("PaymentModal", () => {
  it("caps 50 cash on 30 to one tender of 30.00 with 20.00 change, confirmed once on a double tap", async () => {
    let finish = () => {};
    const onConfirm = mount({
      onConfirm: vi.fn(() => new Promise<void>((resolve) => (finish = resolve))),
    });
    key("5");
    key("0");
    expect(screen.getByText("Change")).toBeTruthy();
    expect(screen.getByText("$20.00")).toBeTruthy();
    const button = finalize();
    fireEvent.click(button);
    fireEvent.click(button);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onConfirm).toHaveBeenCalledWith(
      [{ method: "cash", amount: 30, registerId: "r1" }],
      0,
      false,
      undefined,
      "r1",
      20,
    );
    await act(async () => finish());
  });

  it("adds a short tender and finalizes the refilled rest", async () => {
    const onConfirm = mount();
    key("Card");
    key("1");
    key("0");
    fireEvent.click(finalize());
    expect(onConfirm).not.toHaveBeenCalled();
    expect((screen.getByRole("textbox", { name: "Amount" }) as HTMLInputElement).value).toBe(
      "20.00",
    );
    await act(async () => fireEvent.click(finalize()));
    expect(onConfirm).toHaveBeenCalledWith(
      [
        { method: "card", amount: 10, registerId: "r1" },
        { method: "card", amount: 20, registerId: "r1" },
      ],
      0,
      false,
      undefined,
      "r1",
      0,
    );
  });

  it.each([
    ["1o.3S", "Enter digits only, such as 12.50."],
    ["-5", "This cannot be negative."],
    ["12.345", "Use at most 2 digits after the separator."],
  ])("keeps the amount %j as typed, says %j and takes no payment", (typed, message) => {
    const onConfirm = mount();
    key("Card");
    const amount = screen.getByRole("textbox", { name: "Amount" }) as HTMLInputElement;
    fireEvent.change(amount, { target: { value: typed } });
    expect(amount.value).toBe(typed);
    expect(amount.getAttribute("aria-invalid")).toBe("true");
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect((finalize() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(finalize());
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("offers a card-only register only once card is chosen", () => {
    mount({ registers: [{ id: "c1", name: "Card desk", accept: ["card"] }] });
    expect((finalize() as HTMLButtonElement).disabled).toBe(true);
    key("Card");
    expect((finalize() as HTMLButtonElement).disabled).toBe(false);
  });

  it("shows the credit left and refuses a term sale beyond it", async () => {
    vi.spyOn(customersApi, "calculateBalance").mockRejectedValue(new Error("offline"));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const customer = {
      id: "c1",
      name: "Nadia",
      currentBalance: 80,
      creditLimit: 100,
      enableCredit: true,
    };
    await act(async () => void mount({ total: 25, customer }));
    const term = screen.getByRole("button", { name: /Term Payment/ }) as HTMLButtonElement;
    // The amount keeps its order inside a right-to-left line.
    expect(term.textContent).toContain("Credit: \u2066$20\u2069");
    expect(term.disabled).toBe(true);
  });

  it("keeps its tenders and says why when the sale is refused", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const onConfirm = mount({ onConfirm: vi.fn(async () => Promise.reject(new Error("No till"))) });
    await act(async () => fireEvent.click(finalize()));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(useToastStore.getState().toasts[0]).toMatchObject({
      title: "Transaction Failed",
      description: "No till",
    });
    expect(screen.getByText("No payments yet")).toBeTruthy();
  });

  it("confirms a term sale with nothing paid as no tender and a due date 30 days ahead", async () => {
    vi.spyOn(customersApi, "calculateBalance").mockResolvedValue(0);
    const customer = { id: "c1", name: "Nadia", creditLimit: 100, enableCredit: true };
    const onConfirm = mount({ total: 25, customer });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /^Term Payment/ })));
    expect(screen.getByText("Nadia").tagName).toBe("STRONG");
    await act(async () => key("Confirm Term Payment"));
    const [tenders, tip, isTerm, due, registerId] = vi.mocked(onConfirm).mock.calls[0];
    expect([tenders, tip, isTerm, registerId]).toEqual([[], 0, true, "r1"]);
    const days = ((due as Date).getTime() - Date.now()) / 86_400_000;
    expect(days).toBeGreaterThan(28.9);
    expect(days).toBeLessThanOrEqual(30);
  });

  it("keeps a card part already taken when the rest goes on term", async () => {
    vi.spyOn(customersApi, "calculateBalance").mockResolvedValue(0);
    const customer = { id: "c1", name: "Nadia", creditLimit: 100, enableCredit: true };
    const onConfirm = mount({ total: 50, customer });
    key("Card");
    key("2");
    key("0");
    fireEvent.click(finalize());
    expect(onConfirm).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /^Term Payment/ })));
    await act(async () => key("Confirm Term Payment"));
    const [tenders, , isTerm] = vi.mocked(onConfirm).mock.calls[0];
    expect([tenders, isTerm]).toEqual([[{ method: "card", amount: 20, registerId: "r1" }], true]);
  });
});

describe("PaymentModal figures", () => {
  it("puts the VAT at the settings' rate between the subtotal and the total", () => {
    useSettingsStore.setState((s) => ({
      invoiceSettings: { ...s.invoiceSettings, taxRate: 10, taxName: "TVA" },
    }));
    mount({ total: 20.35, tax: 1.85 });
    const text = document.body.textContent ?? "";
    expect(text).toMatch(/Subtotal\$18\.50TVA 10%\$1\.85.*Total\$20\.35/);
  });
});
