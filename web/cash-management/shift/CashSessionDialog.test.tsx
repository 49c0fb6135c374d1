// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CashSession, ShiftFigures } from "../../cash/cashSessionsApi";
import { useCashRegisterStore, type CashRegister } from "../../cash/useCashRegisterStore";
import { useUserStore } from "../../shell/access/userStore";
import { testMember } from "../../shell/access/testing/member";

const api = vi.hoisted(() => ({
  findOpen: vi.fn(),
  figures: vi.fn(),
  open: vi.fn(),
  recordMovement: vi.fn(),
  close: vi.fn(),
  lastClosed: vi.fn(),
}));
vi.mock("../../cash/cashSessionsApi", () => ({ cashSessionsApi: api }));
const registerRead = vi.hoisted(() => vi.fn());
vi.mock("../../cash/cashRegistersApi", () => ({
  cashRegistersApi: { subscribeToTransactions: async () => () => {}, getById: registerRead },
}));
vi.mock("./printShiftZReport", () => ({ printShiftZReport: async () => {} }));

import { CashSessionDialog } from "./CashSessionDialog";

const figures: ShiftFigures = {
  openingBalance: 100,
  cashSales: 0,
  cashIn: 0,
  cashOut: 0,
  cashRefunds: 0,
  expectedCash: 100,
  pendingOrders: 0,
};
const session = {
  id: "s1",
  registerId: "front",
  registerName: "Front",
  status: "open",
  openedBy: "Nadia",
  openedAt: "2026-01-05 08:00:00.000Z",
  openingFloat: 100,
  snapshot: null,
} as CashSession;

/** A write the server has not answered yet: it answers when the test says so. */
function unanswered(write: ReturnType<typeof vi.fn>, answer: unknown) {
  let answerNow = () => {};
  write.mockImplementation(
    () =>
      new Promise((resolve) => {
        answerNow = () => resolve(answer);
      }),
  );
  return () => answerNow();
}

type Case = [
  write: "open" | "recordMovement" | "close",
  shiftOpen: boolean,
  prepare: () => void,
  field: string,
  button: string,
];

const cases: Case[] = [
  ["open", false, () => {}, "shift-opening-balance", "shift-open-submit"],
  ["recordMovement", true, () => {}, "shift-movement-amount", "shift-movement-submit"],
  [
    "close",
    true,
    () => fireEvent.click(screen.getByTestId("shift-close-open")),
    "shift-counted-cash",
    "shift-close-submit",
  ],
];

beforeEach(() => {
  for (const fn of Object.values(api)) fn.mockReset();
  registerRead.mockReset().mockResolvedValue({ id: "front", currentBalance: 0 });
  useCashRegisterStore.setState({
    registers: [{ id: "front", name: "Front", status: "active", accept: ["cash"] } as CashRegister],
    syncRegisters: async () => {},
  } as never);
  useUserStore.setState({ currentUser: testMember({ role: "admin" }) });
});
afterEach(cleanup);

describe("the shift dialog's writes", () => {
  it.each(cases)(
    "%s: a double tap sends one request; once answered it can send again",
    async (write, shiftOpen, prepare, field, button) => {
      api.findOpen.mockResolvedValue(shiftOpen ? session : null);
      api.figures.mockResolvedValue({ session, figures });
      const answer = unanswered(
        api[write],
        write === "recordMovement" ? figures : { ...session, status: "closed" },
      );
      render(createElement(CashSessionDialog, { open: true, onOpenChange: () => {} }));
      await screen.findByTestId(button === "shift-open-submit" ? "shift-open" : "shift-status");
      prepare();
      fireEvent.change(document.querySelector(`[name="${field}"]`)!, {
        target: { value: "20" },
      });
      const submit = screen.getByTestId(button);
      act(() => {
        submit.click();
        submit.click();
      });
      fireEvent.click(submit);
      expect(api[write]).toHaveBeenCalledTimes(1);

      await act(async () => answer());
      await waitFor(() => expect(api[write]).toHaveBeenCalledTimes(1));
      if (write !== "recordMovement") return;
      // The movement's form stays: a new amount goes out as a second request.
      await waitFor(() => expect(screen.getByTestId(button)).toHaveProperty("disabled", false));
      fireEvent.change(document.querySelector(`[name="${field}"]`)!, {
        target: { value: "5" },
      });
      fireEvent.click(screen.getByTestId(button));
      expect(api[write]).toHaveBeenCalledTimes(2);
    },
  );
});

describe("the shift dialog's steps", () => {
  it("shows a step the member lacks disabled with its right, before any count is typed", async () => {
    api.findOpen.mockResolvedValue(session);
    api.figures.mockResolvedValue({ session, figures });
    useUserStore.setState({
      currentUser: testMember({ role: "custom", permissions: ["cash.opening_balance.edit"] }),
    });
    render(createElement(CashSessionDialog, { open: true, onOpenChange: () => {} }));
    await screen.findByTestId("shift-status");
    expect(screen.getByTestId("shift-movement-submit")).toHaveProperty("disabled", true);
    expect(screen.getByTestId("shift-close-open")).toHaveProperty("disabled", true);
    expect(screen.getAllByTestId("shift-needs-right").map((p) => p.textContent)).toEqual([
      "Needs the right cash.transaction.create.",
      "Needs the right cash.shift.close.",
    ]);
  });
});

describe("the opening count against the register's cash", () => {
  type GapCase = [typed: string, choice: string | null, shown: RegExp | null, reason: string];
  const gapCases: GapCase[] = [
    // The drawer holds 150.00 where the register says 100.00: the notes came from the safe.
    [
      "150",
      "Cash brought from the safe",
      /Register's cash\D*100\.00[\s\S]*register\D*50\.00/,
      "Cash brought from the safe",
    ],
    // 20.00 fewer, taken to the safe.
    ["80", "Cash taken to the safe", /register\D*-\D*20\.00/, "Cash taken to the safe"],
    // A gap left as it stands is the shift's opening difference: no reason goes out.
    ["99.5", null, /register\D*-\D*0\.50/, ""],
    ["99.5", "A count difference", /register\D*-\D*0\.50/, ""],
    // A float that matches asks nothing.
    ["100", null, null, ""],
  ];

  it.each(gapCases)(
    'a float of %s with %s chosen opens with the reason "%s"',
    async (typed, choice, shown, reason) => {
      registerRead.mockResolvedValue({ id: "front", currentBalance: 100 });
      api.findOpen.mockResolvedValue(null);
      api.open.mockResolvedValue(session);
      render(createElement(CashSessionDialog, { open: true, onOpenChange: () => {} }));
      await screen.findByTestId("shift-open");
      await waitFor(() => expect(registerRead).toHaveBeenCalledWith("front"));
      fireEvent.change(document.querySelector('[name="shift-opening-balance"]')!, {
        target: { value: typed },
      });
      if (shown) {
        const gap = await screen.findByTestId("shift-opening-gap");
        expect(gap.textContent).toMatch(shown);
        // Until the member says otherwise the gap is a count difference.
        expect(
          screen.getByRole("radio", { name: "A count difference" }).getAttribute("aria-checked"),
        ).toBe("true");
      } else {
        expect(screen.queryByTestId("shift-opening-gap")).toBeNull();
      }
      if (choice) fireEvent.click(screen.getByRole("radio", { name: choice }));
      fireEvent.click(screen.getByTestId("shift-open-submit"));
      await waitFor(() => expect(api.open).toHaveBeenCalledTimes(1));
      expect(api.open).toHaveBeenCalledWith("front", Number(typed), "Opening Balance", reason);
    },
  );

  it("asks nothing when the register's cash cannot be read", async () => {
    registerRead.mockRejectedValue(new Error("offline"));
    api.findOpen.mockResolvedValue(null);
    render(createElement(CashSessionDialog, { open: true, onOpenChange: () => {} }));
    await screen.findByTestId("shift-open");
    await waitFor(() => expect(registerRead).toHaveBeenCalled());
    fireEvent.change(document.querySelector('[name="shift-opening-balance"]')!, {
      target: { value: "150" },
    });
    expect(screen.queryByTestId("shift-opening-gap")).toBeNull();
  });
});
