// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pb } from "../pb";
import { AuthProvider } from "./AuthProvider";
import { resetAccessReuseForTests, takeBlockReason, useGuardStore } from "./sessionGuard";
import { useUserStore } from "./userStore";
import type { installFakeFetch } from "./testing/fakeFetch";
import { signInTestMember } from "./testing/signedIn";

let server: ReturnType<typeof installFakeFetch>;

function mount(path: string) {
  const guarded = (label: string) => (
    <AuthProvider>
      <p>{label}</p>
    </AuthProvider>
  );
  const router = createMemoryRouter(
    [
      { path: "/", element: guarded("home") },
      { path: "/dashboard", element: guarded("dashboard") },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  useGuardStore.setState({ blockReason: null });
  server = signInTestMember();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  pb.authStore.clear();
});

describe("AuthProvider", () => {
  it("renders the public page without a check", async () => {
    mount("/");
    expect(await screen.findByText("home")).toBeTruthy();
    expect(server.sent).toHaveLength(0);
  });

  it("shows the page once the server accepts the session", async () => {
    mount("/dashboard");
    expect(screen.getByTestId("session-loading")).toBeTruthy();
    expect(await screen.findByText("dashboard")).toBeTruthy();
  });

  it("sends a refused session back to sign-in with the reason", async () => {
    server.answerWith(() => ({
      status: 401,
      body: { message: "The request requires valid record authorization token." },
    }));
    const router = mount("/dashboard");
    expect(await screen.findByText("home")).toBeTruthy();
    expect(router.state.location.pathname).toBe("/");
    expect(takeBlockReason()).toBe("session_invalid");
    expect(useUserStore.getState().currentUser).toBeNull();
  });

  it("sends a visitor without a user back without a reason", async () => {
    useUserStore.setState({ currentUser: null });
    const router = mount("/dashboard");
    await screen.findByText("home");
    expect(router.state.location.pathname).toBe("/");
    expect(takeBlockReason()).toBeNull();
  });

  it("re-checks when the window regains focus", async () => {
    const router = mount("/dashboard");
    await screen.findByText("dashboard");
    resetAccessReuseForTests();
    server.answerWith(() => ({ status: 403, body: {} }));
    await act(async () => {
      window.dispatchEvent(new Event("focus"));
    });
    await screen.findByText("home");
    expect(router.state.location.pathname).toBe("/");
  });
});
