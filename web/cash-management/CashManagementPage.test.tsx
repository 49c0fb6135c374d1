// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { createElement } from "react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CashMovement } from "../cash/cashRegistersApi";
import { testMovement } from "../cash/testing/movement";
import { useCashRegisterStore, type CashRegister } from "../cash/useCashRegisterStore";
import { useSettingsStore } from "../settings/useSettingsStore";

const rights = vi.hoisted(() => new Set<string>());
const shown = vi.hoisted(() => ({ movements: [] as unknown[] }));
vi.mock("../shell/access/usePermission", () => ({
  usePermission: () => ({
    check: (x: string) => rights.has(x),
    checkAny: (xs: readonly string[]) => xs.some((x) => rights.has(x)),
    isMounted: true,
  }),
}));
vi.mock("../cash/cashRegistersApi", async (original) => ({
  ...(await original<typeof import("../cash/cashRegistersApi")>()),
  cashRegistersApi: {
    getTransactionsPage: async () => ({ items: shown.movements, totalPages: 1 }),
    // A register's whole history: its drawer cash in and out, card money apart.
    getTransactionsSummary: async (filter: { registerId: string; from?: unknown }) =>
      filter.from === undefined
        ? { totalIn: 95, totalOut: 30, net: 65, count: 4, cashIn: 60, cashOut: 20 }
        : { totalIn: 0, totalOut: 0, net: 0, count: 0 },
    subscribeToTransactions: async () => () => {},
  },
}));
vi.mock("../shell/header/BottomNav", () => ({ BottomNav: () => null }));

import CashManagementPage from "./CashManagementPage";
import { answerMediaQueries } from "../ui/testing/mediaQueries";

const register = (id: string, fields: Partial<CashRegister> = {}) =>
  ({
    id,
    name: id,
    type: "Cash",
    initialBalance: 100,
    currentBalance: 140,
    // With 35 by card in and 10 by card out, which are no part of the drawer's cash.
    totalIn: 95,
    totalOut: 30,
    createdBy: "admin",
    createdAt: "",
    status: "active",
    accept: ["cash"],
    ...fields,
  }) as CashRegister;

const movement = (id: string, fields: Partial<CashMovement>) =>
  testMovement({
    id,
    registerId: "Front",
    operationType: "sale",
    description: id,
    createdAt: "2026-03-05 12:00:00.000Z",
    ...fields,
  });

const open = () =>
  render(
    createElement(
      MemoryRouter,
      { initialEntries: ["/cash-management"] },
      createElement(CashManagementPage),
    ),
  );

beforeEach(() => {
  useSettingsStore.setState({
    currencySymbol: "€",
    currencyPosition: "before",
    currencySpace: true,
  });
  rights.clear();
  rights.add("cash.view");
  shown.movements = [];
  useCashRegisterStore.setState({
    registers: [register("Front"), register("Back")],
    transactions: [],
    syncRegisters: async () => {},
    syncTransactions: async () => {},
    startRealtimeSync: async () => {},
    stopRealtimeSync: () => {},
  } as never);
});
afterEach(() => cleanup());

describe("the register buttons show only to members who may write registers", () => {
  it.each([
    ["cash.view alone", [], false],
    ["cash.transaction.create", ["cash.transaction.create"], true],
    ["settings.manage", ["settings.manage"], true],
  ])("with %s", async (_name, extra, writes) => {
    answerMediaQueries(false);
    extra.forEach((r) => rights.add(r));
    open();
    await screen.findAllByTestId("register-row");
    expect(screen.queryByTestId("register-new") !== null).toBe(writes);
    expect(screen.queryAllByRole("button", { name: "Edit Register" })).toHaveLength(writes ? 2 : 0);
    expect(screen.queryAllByRole("button", { name: "Delete" })).toHaveLength(writes ? 2 : 0);
  });
});

describe("the register table", () => {
  it("shows each drawer's cash in and out beside its balance, card money apart, uncut", async () => {
    answerMediaQueries(false);
    useSettingsStore.setState({
      currencySymbol: "€",
      currencyPosition: "before",
      currencySpace: true,
    });
    open();
    const [front] = await screen.findAllByTestId("register-row");
    const cell = (id: string) => within(front).getByTestId(id);
    await within(front).findByText("+€ 60.00");
    expect(cell("register-cash-out").textContent).toBe("-€ 20.00");
    expect(cell("register-balance").textContent).toBe("€ 140.00");
    for (const id of ["register-cash-in", "register-cash-out", "register-balance"])
      expect(cell(id).className).toContain("whitespace-nowrap");
  });
});

describe("on a narrow screen", () => {
  beforeEach(() => answerMediaQueries(true));

  it("shows each register as a card with its figures, and no table", async () => {
    rights.add("cash.transaction.create");
    useCashRegisterStore.setState({ transactions: [movement("old", { registerId: "Back" })] });
    open();
    const cards = await screen.findAllByTestId("register-card");
    expect(cards).toHaveLength(2);
    expect(screen.queryByRole("table")).toBeNull();
    const front = within(cards[0]);
    // The drawer's cash in and out add up to its balance: 100 + 60 − 20 = 140.
    expect(front.getByTestId("register-balance").textContent).toMatch(/140/);
    expect((await front.findByTestId("register-cash-in")).textContent).toBe("+€ 60.00");
    expect(front.getByTestId("register-cash-out").textContent).toBe("-€ 20.00");
    // A register that owns a cached movement cannot be deleted.
    expect(front.queryByRole("button", { name: "Delete" })).not.toBeNull();
    expect(within(cards[1]).queryByRole("button", { name: "Delete" })).toBeNull();
  });

  it("shows the selected register's movements as cards, seen from that register", async () => {
    shown.movements = [
      movement("Shift change", {
        type: "transfert",
        operationType: "transfer_out",
        registerId: "Back",
        transferRegisterId: "Front",
        transferTransactionId: "t1",
        amount: 20,
      }),
      movement("Sale", {
        isSystemGenerated: true,
        relatedOrderId: "order000abc123",
        amount: 35,
      }),
      movement("Float", { type: "sortie", operationType: "manual_out", amount: 5 }),
    ];
    open();
    fireEvent.click((await screen.findAllByTestId("register-card"))[0].querySelector("button")!);
    const cards = await screen.findAllByTestId("movement-card");
    expect(screen.queryAllByTestId("register-card")).toHaveLength(0);
    expect(screen.queryByRole("table")).toBeNull();
    const seen = cards.map((card) => {
      const c = within(card);
      return {
        direction: c.getByTestId("movement-direction").dataset.direction,
        badge: c.getByTestId("movement-badge").textContent,
        amount: c.getByTestId("movement-amount").textContent?.replace(/[^\d+-.]/g, ""),
        editable: c.queryByRole("button", { name: "Edit" }) !== null,
        system: c.queryByTestId("movement-system") !== null,
      };
    });
    expect(seen).toEqual([
      { direction: "in", badge: "Transfert In", amount: "+20.00", editable: true, system: false },
      { direction: "in", badge: "Vente", amount: "+35.00", editable: false, system: true },
      { direction: "out", badge: "Sortie", amount: "-5.00", editable: true, system: false },
    ]);
    expect(within(cards[1]).getByText("#abc123")).toBeTruthy();
    // Newest first with no filter: the running balance steps back from the register's balance.
    expect(within(cards[0]).getByText(/Balance/).textContent).toMatch(/140/);
    expect(within(cards[2]).getByText(/Balance/).textContent).toMatch(/85/);
  });
});
