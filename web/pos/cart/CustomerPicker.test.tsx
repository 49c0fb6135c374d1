// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCustomerStore, type Customer } from "../../customers/useCustomerStore";
import { testMember } from "../../shell/access/testing/member";
import { useUserStore } from "../../shell/access/userStore";
import { usePosStore } from "../state/usePosStore";
import { answerMediaQueries } from "../../ui/testing/mediaQueries";

const balance = vi.hoisted(() => vi.fn(async () => 12));
vi.mock("../../customers/customersApi", async (actual) => {
  const real = await actual<typeof import("../../customers/customersApi")>();
  return { ...real, customersApi: { ...real.customersApi, calculateBalance: balance } };
});
vi.mock("../state/promotionsApi", async (actual) => ({
  ...(await actual<typeof import("../state/promotionsApi")>()),
  getCustomerPromotionUsages: async () => ({}),
}));
const { CustomerButton, CustomerDetails } = await import("./CartCustomer");

const customer = (id: string, fields: Partial<Customer> = {}) =>
  ({
    id,
    name: id,
    phone: "",
    status: "active",
    orders: 0,
    currentBalance: 0,
    defaultDiscount: 0,
    ...fields,
  }) as Customer;

const initialPos = usePosStore.getState();
const deleted: string[] = [];
beforeEach(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as never;
  window.confirm = () => true;
  answerMediaQueries();
  balance.mockClear();
  deleted.length = 0;
  usePosStore.setState({ ...initialPos, liveOrderId: "live1", _schedulePersist: () => {} });
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
  useCustomerStore.setState({
    customers: [
      customer("Amina", { phone: "0555 12 34", defaultDiscount: 0 }),
      customer("Bruno", { phone: "0661", defaultDiscount: 10 }),
      customer("Gone", { status: "inactive" }),
    ],
    deleteCustomer: async (id: string) => {
      deleted.push(id);
      useCustomerStore.setState((s) => ({ customers: s.customers.filter((c) => c.id !== id) }));
    },
  });
});
afterEach(() => cleanup());

const mount = async () => {
  render(
    <>
      <CustomerButton />
      <CustomerDetails />
    </>,
  );
  await act(async () => {});
  fireEvent.click(screen.getByTestId("cart-customer"));
};
const options = () => screen.queryAllByTestId("customer-option").map((o) => o.textContent ?? "");

describe("customer on the till", () => {
  it("lists active customers, finds one by part of the phone, and hides walk-in while searching", async () => {
    await mount();
    expect(screen.getByTestId("customer-walk-in")).toBeTruthy();
    expect(options()).toHaveLength(2);
    fireEvent.change(screen.getByTestId("customer-search"), { target: { value: "12 3" } });
    expect(screen.queryByTestId("customer-walk-in")).toBeNull();
    expect(options()).toEqual([expect.stringContaining("Amina")]);
  });

  it("a default discount of 0 shows 0% and sets no discount; the balance leaves out the live order", async () => {
    await mount();
    fireEvent.click(screen.getAllByTestId("customer-option")[0]);
    await act(async () => {});
    expect(usePosStore.getState().selectedCustomer?.id).toBe("Amina");
    expect(usePosStore.getState().cartDiscount).toBe(0);
    expect(screen.getByTestId("customer-auto-discount").textContent).toContain("0%");
    expect(balance).toHaveBeenCalledWith("Amina", "live1");
    expect(screen.getByTestId("customer-balance").textContent).toContain("12");
  });

  // The whole client form draws; a loaded machine needs longer than the default.
  it("deleting the attached customer from its form detaches it", async () => {
    usePosStore.setState({ selectedCustomer: customer("Bruno") });
    await mount();
    const row = screen.getAllByTestId("customer-option")[1].parentElement!;
    fireEvent.click(within(row).getByRole("button", { name: "Edit" }));
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Delete Client Record" }));
    await act(async () => {});
    expect(deleted).toEqual(["Bruno"]);
    expect(usePosStore.getState().selectedCustomer).toBeNull();
  }, 15_000);
});
