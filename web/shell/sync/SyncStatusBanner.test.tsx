// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SyncStatusBanner } from "./SyncStatusBanner";
import { useSyncStatusStore, type SyncKey } from "./syncStatus";

function fail(...failures: [SyncKey, string | null][]) {
  for (const [key, error] of failures) useSyncStatusStore.getState().setError(key, error as string);
}

const banner = () => screen.queryByTestId("sync-banner");
const dismissButton = () => document.getElementById("sync-dismiss-btn");

beforeEach(() => useSyncStatusStore.getState().resetAll());
afterEach(cleanup);

describe("the sync status banner", () => {
  it("stays hidden while nothing failed", () => {
    render(<SyncStatusBanner onRetry={() => {}} />);
    expect(banner()).toBeNull();
  });

  it("shows a failed orders load in red with its error and no Dismiss", () => {
    fail(["orders", "Network down"]);
    render(<SyncStatusBanner onRetry={() => {}} />);
    expect(banner()!.className).toContain("sync-banner-critical");
    expect(screen.getByTestId("sync-banner-message").textContent).toBe(
      "Critical data failed to load: Orders.The POS may not work correctly. (Network down)",
    );
    expect(dismissButton()).toBeNull();
  });

  it("names every failed critical set in order", () => {
    fail(["registers", "r"], ["orders", "o"]);
    render(<SyncStatusBanner onRetry={() => {}} />);
    expect(screen.getByTestId("sync-banner-message").textContent).toBe(
      "Critical data failed to load: Orders, Cash Registers.The POS may not work correctly. (o)",
    );
  });

  it("shows a failed customers load in amber and lets it be dismissed until Retry", () => {
    fail(["customers", "x"]);
    const onRetry = vi.fn();
    render(<SyncStatusBanner onRetry={onRetry} />);
    expect(banner()!.className).toContain("sync-banner-warning");
    expect(screen.getByTestId("sync-banner-message").textContent).toBe(
      "Some data failed to load: Customers.Core POS functions are still available.",
    );
    fireEvent.click(dismissButton()!);
    expect(banner()).toBeNull();
  });

  it("a critical failure shows even after a dismissal", () => {
    fail(["customers", "x"]);
    render(<SyncStatusBanner onRetry={() => {}} />);
    fireEvent.click(dismissButton()!);
    act(() => fail(["settings", "gone"]));
    expect(banner()).not.toBeNull();
  });

  it("lists each failure on its own row when more than one failed", () => {
    fail(["customers", "c down"], ["payments", null]);
    render(<SyncStatusBanner onRetry={() => {}} />);
    expect(
      [...screen.getByTestId("sync-banner-details").querySelectorAll("li")].map(
        (li) => li.textContent,
      ),
    ).toEqual(["Customers: c down", "Payments: Unknown error"]);
  });

  it("disables Retry while a set is loading", () => {
    fail(["customers", "x"]);
    useSyncStatusStore.getState().setLoading("payments");
    const onRetry = vi.fn();
    render(<SyncStatusBanner onRetry={onRetry} />);
    const retry = document.getElementById("sync-retry-btn") as HTMLButtonElement;
    expect([retry.disabled, retry.textContent]).toEqual([true, "Retrying…"]);
  });
});
