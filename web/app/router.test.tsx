// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { lazy } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useUserStore } from "../shell/access/userStore";
import { pb } from "../shell/pb";
import { shellRouteObjects } from "./router";
import { appRoutes, type AppRoute } from "./routes";
import { clearSyncRegistry } from "../shell/sync/syncRegistry";
import { signInTestMember } from "../shell/access/testing/signedIn";

function Till() {
  return <p data-testid="till">till</p>;
}

const fixtureRoutes: AppRoute[] = [
  { path: "/", page: () => <p data-testid="home">home</p> },
  { path: "/pos", page: Till },
  { path: "/orders" },
  {
    path: "/orders/view",
    page: lazy(async () => ({ default: () => <p data-testid="order">order</p> })),
  },
];

function show(path: string, routes: readonly AppRoute[] = fixtureRoutes) {
  const router = createMemoryRouter(shellRouteObjects(routes), { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  return router;
}

// A signed-in member whose session the stand-in server accepts, so guarded routes render.
beforeEach(() => {
  // The layout's data sync is not under test: its stores would open event streams jsdom lacks.
  clearSyncRegistry();
  signInTestMember();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  pb.authStore.clear();
});

describe("shell router", () => {
  it.each([
    ["/", "home", "/"],
    ["/index.html", "home", "/"],
    ["/pos", "till", "/pos"],
    ["/pos/", "till", "/pos"],
    ["/pos/index.html", "till", "/pos"],
    ["/orders", "not-found-page", "/orders"],
    ["/orders/index.html", "not-found-page", "/orders"],
    ["/orders/view/", "order", "/orders/view"],
    ["/404", "not-found-page", "/404"],
    ["/nothing-here", "not-found-page", "/nothing-here"],
    ["/pos/extra", "not-found-page", "/pos/extra"],
    ["/POS", "not-found-page", "/POS"],
  ])("%s shows %s at %s", async (path, testId, finalPath) => {
    const router = show(path);
    expect(await screen.findByTestId(testId)).toBeTruthy();
    expect(router.state.location.pathname).toBe(finalPath);
  });

  it("keeps the query and fragment when it settles on the route", async () => {
    const router = show("/orders/view/index.html?id=abc#items");
    await screen.findByTestId("order");
    const { pathname, search, hash } = router.state.location;
    expect({ pathname, search, hash }).toEqual({
      pathname: "/orders/view",
      search: "?id=abc",
      hash: "#items",
    });
  });

  it("leads home from the not-found page", async () => {
    const router = show("/missing");
    const link = await screen.findByRole("link", { name: "Go Home" });
    await act(async () => link.click());
    expect(await screen.findByTestId("home")).toBeTruthy();
    expect(router.state.location.pathname).toBe("/");
  });

  it("sends a visitor without a session from a guarded route to /", async () => {
    useUserStore.setState({ currentUser: null });
    pb.authStore.clear();
    const router = show("/pos");
    expect(await screen.findByTestId("home")).toBeTruthy();
    expect(router.state.location.pathname).toBe("/");
    expect(screen.queryByTestId("till")).toBeNull();
  });

  it("shows the start-up gate at / to a visitor who is not signed in", async () => {
    useUserStore.setState({ currentUser: null });
    show("/index.html", appRoutes);
    const start = await screen.findByTestId("start-page");
    expect(start.textContent).toContain("How are you running this app?");
  });
});

describe("route list", () => {
  it("holds each route once, in canonical spelling", () => {
    const paths = appRoutes.map((r) => r.path);
    expect(new Set(paths).size).toBe(paths.length);
    for (const path of paths) expect(path).toMatch(/^\/([a-z-]+(\/[a-z-]+)*)?$/);
  });
});
