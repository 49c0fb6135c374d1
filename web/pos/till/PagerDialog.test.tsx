// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Order } from "../orders/orderTypes";
import { PagerDialog } from "./PagerDialog";
import { useOrdersStore } from "../orders/useOrdersStore";

const assignPager = vi.fn(async () => {});
const reassignPager = vi.fn(async () => {});
const holder = { id: "other", orderNumber: "0042", customerName: "", pagerStatus: "assigned" };

beforeEach(() => {
  assignPager.mockClear();
  reassignPager.mockClear();
  useOrdersStore.setState({
    orders: [{ id: "o1", orderNumber: "0007" } as Order],
    assignPager,
    reassignPager,
    findPagerConflict: (n: string) => (n === "42" ? (holder as Order) : null),
  });
});
afterEach(() => cleanup());

const type = (digits: string) =>
  [...digits].forEach((d) => fireEvent.click(screen.getByTestId(`pager-key-${d}`)));

describe("pager dialog", () => {
  it("keeps four digits and assigns a free number", async () => {
    render(<PagerDialog orderId="o1" open onOpenChange={() => {}} />);
    type("12345");
    expect(screen.getByTestId("pager-number").textContent).toBe("#1234");
    fireEvent.click(screen.getByTestId("pager-confirm"));
    await act(async () => {});
    expect(assignPager).toHaveBeenCalledWith("o1", "1234");
    expect(screen.getByText("Saved")).toBeTruthy();
  });

  it("a number held by a live order asks first, then moves it", async () => {
    render(<PagerDialog orderId="o1" open onOpenChange={() => {}} />);
    type("42");
    fireEvent.click(screen.getByTestId("pager-confirm"));
    expect(screen.getByTestId("pager-conflict").textContent).toContain(
      "It's assigned to order #0042 (Walk-in).",
    );
    expect(assignPager).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("pager-reassign"));
    await act(async () => {});
    expect(reassignPager).toHaveBeenCalledWith("42", "o1", holder);
  });
});
