// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { installFakeFetch, listPage } from "../shell/access/testing/fakeFetch";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  localStorage.clear();
});

it("an oversized stored copy is dropped at load and the store rebuilds from the data server", async () => {
  vi.useFakeTimers();
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  const fetch = installFakeFetch();
  fetch.answerWith((req) => ({
    status: 200,
    body: listPage(
      req.path.includes("cash_registers")
        ? [{ id: "r1", name: "Main", current_balance: 40 }]
        : [{ id: "t1", register_id: "r1" }],
    ),
  }));
  const copy = JSON.stringify({ state: { registers: [] }, version: 1, pad: "x".repeat(51_201) });
  localStorage.setItem("cash-register-storage", copy);

  vi.resetModules();
  const { useCashRegisterStore } = await import("./useCashRegisterStore");
  const { installCashQuotaRecovery } = await import("./cashQuotaRecovery");
  const stop = installCashQuotaRecovery();
  expect(localStorage.getItem("cash-register-storage")).toBeNull();
  // Told on the next turn, not inside the read.
  expect(fetch.sent).toEqual([]);
  await vi.advanceTimersByTimeAsync(10);
  stop();

  expect(warn).toHaveBeenCalledWith(
    "[PocketBaseInit] LocalStorage quota exceeded event captured. Recovering cash store...",
  );
  const state = useCashRegisterStore.getState();
  expect(state.registers.map((r) => [r.id, r.currentBalance])).toEqual([["r1", 40]]);
  expect(state.transactions.map((m) => m.id)).toEqual(["t1"]);
  expect(state.isLoading).toBe(false);
});
