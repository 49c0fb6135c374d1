// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetSettingsStore, useSettingsStore } from "../../settings/useSettingsStore";
import { useUserStore } from "../access/userStore";
import { useLanguageStore } from "../../i18n/translation";
import { pb } from "../pb";
import { shellRouteObjects } from "../../app/router";
import type { AppRoute } from "../../app/routes";
import { bindingMatches, matchShortcut } from "../../settings/hotkeys";
import { toast, useToastStore } from "./toast";
import { clearSyncRegistry } from "../sync/syncRegistry";
import { signInTestMember } from "../access/testing/signedIn";

function Boom(): never {
  throw new Error("page broke");
}

const routes: AppRoute[] = [
  { path: "/", page: () => <p data-testid="home">home</p> },
  { path: "/pos", page: () => <input data-testid="search" /> },
  { path: "/settings/pos", page: () => <p data-testid="settings">settings</p> },
  { path: "/erp/pos", page: () => <p data-testid="erp">erp</p> },
  { path: "/orders", page: Boom },
];

async function show(path: string) {
  const router = createMemoryRouter(shellRouteObjects(routes), { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  await act(async () => {});
  return router;
}

const press = (key: string, target: EventTarget = window, mods: Partial<KeyboardEventInit> = {}) =>
  act(() => {
    target.dispatchEvent(
      new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods }),
    );
  });

beforeEach(() => {
  // The layout's data sync is not under test: its stores would open event streams jsdom lacks.
  clearSyncRegistry();
  resetSettingsStore();
  useSettingsStore.setState({ syncData: async () => {} });
  signInTestMember();
  useUserStore.setState({ syncUsers: async () => {} });
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  pb.authStore.clear();
  useLanguageStore.setState({ language: "en" });
});

describe("shortcut matching", () => {
  const plain = { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };
  it.each([
    [{ key: "e", ctrl: false }, { key: "E" }, true],
    [{ key: "e" }, { key: "e", ctrlKey: true }, false],
    [{ key: "s", ctrl: true }, { key: "s", metaKey: true }, true],
    [{ key: "s", ctrl: true, shift: true }, { key: "S", ctrlKey: true, shiftKey: true }, true],
    [{ key: "F1" }, { key: "F1", altKey: true }, false],
  ])("binding %j and press %j match: %s", (binding, event, expected) => {
    expect(bindingMatches(binding, { ...plain, ...event })).toBe(expected);
  });

  it("takes the first binding in stored order and leaves an unbound action out", () => {
    const shortcuts = { a: { key: "x" }, b: { key: "x" } };
    expect(matchShortcut(shortcuts, { ...plain, key: "x" })).toBe("a");
    expect(matchShortcut({}, { ...plain, key: "h" })).toBeNull();
  });
});

describe("the root layout", () => {
  it("opens the settings on e, but not while typing into a field", async () => {
    const router = await show("/pos");
    await press("e", screen.getByTestId("search"));
    expect(router.state.location.pathname).toBe("/pos");
    await press("e");
    expect(router.state.location.pathname).toBe("/settings/pos");
  });

  it("leaves keys alone under /erp and when shortcuts are off", async () => {
    const router = await show("/erp/pos");
    await press("F1");
    expect(router.state.location.pathname).toBe("/erp/pos");
    await act(async () => void router.navigate("/settings/pos"));
    useSettingsStore.setState({ shortcutsEnabled: false });
    await press("F1");
    expect(router.state.location.pathname).toBe("/settings/pos");
  });

  it("shows the route error page inside the layout and recovers on another route", async () => {
    const router = await show("/orders");
    expect(screen.getByTestId("route-error-page")).toBeTruthy();
    expect(screen.getByTestId("toaster")).toBeTruthy();
    await act(async () => void router.navigate("/settings/pos"));
    expect(screen.getByTestId("settings")).toBeTruthy();
  });

  it("turns the whole page right-to-left for Arabic and back", async () => {
    await show("/");
    act(() => useLanguageStore.setState({ language: "ar" }));
    const root = document.documentElement;
    expect([root.dir, root.lang, root.style.getPropertyValue("--font-current")]).toEqual([
      "rtl",
      "ar",
      "var(--font-alexandria)",
    ]);
    act(() => useLanguageStore.setState({ language: "fr" }));
    expect([root.dir, root.lang]).toEqual(["ltr", "fr"]);
  });

  it("sets the safe-area padding from the store", async () => {
    await show("/");
    act(() => useSettingsStore.setState({ safeAreaTop: 24 }));
    expect(document.documentElement.style.getPropertyValue("--safe-area-top")).toBe("24px");
  });

  it("shows one toast at a time, the newest", async () => {
    await show("/");
    act(() => {
      toast({ title: "First" });
      toast({ title: "Second", variant: "destructive" });
    });
    const shown = screen.getByTestId("toaster").querySelectorAll("li");
    expect([...shown].map((li) => li.textContent)).toEqual(["Second"]);
    fireEvent.click(screen.getByLabelText("Close"));
    expect(useToastStore.getState().toasts[0].open).toBe(false);
  });
});
