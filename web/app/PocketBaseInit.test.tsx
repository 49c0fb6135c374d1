// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { MemoryRouter, useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore } from "../settings/useSettingsStore";
import { installFakeFetch } from "../shell/access/testing/fakeFetch";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { PocketBaseInit } from "./PocketBaseInit";
import {
  clearSyncRegistry,
  registerPageListener,
  registerSubscription,
} from "../shell/sync/syncRegistry";
import { useSyncStatusStore } from "../shell/sync/syncStatus";

vi.mock("../shell/access/sessionGuard", async (original) => ({
  ...(await original<typeof import("../shell/access/sessionGuard")>()),
  validateAccess: vi.fn(async () => ({ ok: true })),
}));

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  clearSyncRegistry();
  installFakeFetch();
  useSyncStatusStore.getState().resetAll();
  useSettingsStore.setState({ syncData: async () => {} });
  useUserStore.setState({ currentUser: testMember(), syncUsers: async () => {} });
  for (const level of ["info", "warn", "error", "debug"] as const)
    vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("PocketBaseInit", () => {
  it("closes the user's subscriptions and clears the status when they sign out", async () => {
    const closed = vi.fn();
    registerSubscription("orders", async () => closed, "w");
    render(
      <MemoryRouter>
        <PocketBaseInit />
      </MemoryRouter>,
    );
    await settle();
    useSyncStatusStore.getState().setError("customers", "x");
    act(() => useUserStore.setState({ currentUser: null }));
    expect(closed).toHaveBeenCalledTimes(1);
    expect(useSyncStatusStore.getState().entries.customers.status).toBe("idle");
  });

  it("keeps its page listeners from mount to unmount, signed in or not", async () => {
    const removed = vi.fn();
    const install = vi.fn(() => removed);
    registerPageListener("focus", install);
    useUserStore.setState({ currentUser: null });
    const view = render(
      <MemoryRouter>
        <PocketBaseInit />
      </MemoryRouter>,
    );
    expect(install).toHaveBeenCalledTimes(1);
    view.unmount();
    expect(removed).toHaveBeenCalledTimes(1);
  });

  it("keeps one session across page changes", async () => {
    const opened = vi.fn(async () => () => {});
    registerSubscription("orders", opened, "w");
    let go: (path: string) => void = () => {};
    function Navigator() {
      const navigate = useNavigate();
      go = (path) => void navigate(path);
      return null;
    }
    render(
      <MemoryRouter initialEntries={["/pos"]}>
        <Navigator />
        <PocketBaseInit />
      </MemoryRouter>,
    );
    await settle();
    expect(opened).toHaveBeenCalledTimes(1);
    act(() => go("/orders"));
    act(() => go("/tables"));
    await settle();
    expect(opened).toHaveBeenCalledTimes(1);
  });
});
