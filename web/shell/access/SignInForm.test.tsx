// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pb } from "../pb";
import { LOGIN_SUFFIX } from "./loginIdentity";
import { useGuardStore } from "./sessionGuard";
import { SignInForm } from "./SignInForm";
import { fakeToken, installFakeFetch, listPage, type SentRequest } from "./testing/fakeFetch";
import { useUserStore } from "./userStore";

let server: ReturnType<typeof installFakeFetch>;
const staff = [
  { id: "a1", name: "Sara Ali", role: "cashier", is_active: true },
  { id: "b2", name: "omar", role: "waiter", is_active: false },
];

function mount() {
  const router = createMemoryRouter(
    [
      { path: "/", element: <SignInForm serverVersion={0} /> },
      { path: "/dashboard", element: <p>dashboard</p> },
    ],
    { initialEntries: ["/"] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

function answer(req: SentRequest) {
  if (req.path === "/api/collections/users/records") return { status: 200, body: listPage(staff) };
  if (req.path === "/api/collections/users/auth-with-password") {
    const body = req.body as { identity: string; password: string };
    if (body.password !== "secret")
      return { status: 400, body: { message: "Failed to authenticate." } };
    return {
      status: 200,
      body: {
        token: fakeToken(),
        record: { id: "a1", collectionName: "users", name: "Sara Ali", role: "cashier" },
      },
    };
  }
  return { status: 200, body: listPage([]) };
}

beforeEach(() => {
  server = installFakeFetch();
  server.answerWith(answer);
  localStorage.clear();
  sessionStorage.clear();
  useGuardStore.setState({ blockReason: null });
  useUserStore.setState({ currentUser: null, pendingRecoveryNotice: null });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  pb.authStore.clear();
});

async function choose(name: string) {
  fireEvent.click(screen.getByLabelText("Username"));
  fireEvent.click(await screen.findByRole("button", { name: new RegExp(name, "i") }));
}

describe("SignInForm", () => {
  it("shows the session-ended message once after a forced return", async () => {
    useGuardStore.getState().setBlockReason("session_invalid");
    mount();
    expect(await screen.findByText("Your session ended. Please sign in again.")).toBeTruthy();
    expect(sessionStorage.getItem("guard_block_reason")).toBeNull();
  });

  it("asks for a name first", async () => {
    mount();
    fireEvent.change(screen.getByLabelText("Password"), { target: { value: "x" } });
    fireEvent.submit(screen.getByTestId("signin-form"));
    expect(await screen.findByText("Please enter both username and password")).toBeTruthy();
  });

  it("lists active staff only and signs in with the identity and trimmed password", async () => {
    const router = mount();
    fireEvent.click(screen.getByLabelText("Username"));
    await screen.findByRole("button", { name: /sara ali/i });
    expect(screen.queryByRole("button", { name: /omar/i })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /sara ali/i }));
    fireEvent.change(screen.getByLabelText("Password"), { target: { value: " secret " } });
    fireEvent.submit(screen.getByTestId("signin-form"));
    await waitFor(() => expect(router.state.location.pathname).toBe("/dashboard"));
    const auth = server.sent.find((r) => r.path.endsWith("auth-with-password"));
    expect(auth?.body).toMatchObject({ identity: `sara ali${LOGIN_SUFFIX}`, password: "secret" });
  });

  it("says so when the password is wrong", async () => {
    mount();
    await choose("sara ali");
    fireEvent.change(screen.getByLabelText("Password"), { target: { value: "wrong" } });
    fireEvent.submit(screen.getByTestId("signin-form"));
    expect(await screen.findByText("Invalid username, password or host")).toBeTruthy();
  });

  it("validates the reset dialog before sending", async () => {
    mount();
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    fireEvent.click(await screen.findByRole("button", { name: "Reset password" }));
    expect(screen.getByText("Choose your name.")).toBeTruthy();
    expect(screen.getByText("Enter your recovery code.")).toBeTruthy();
    expect(screen.getByText("Password must be at least 6 characters.")).toBeTruthy();
    expect(server.sent.some((r) => r.path === "/api/auth/recover")).toBe(false);
  });

  it("locks the reset dialog with the server's minutes", async () => {
    server.answerWith((req) =>
      req.path === "/api/auth/recover" ? { status: 429, body: { error: "locked" } } : answer(req),
    );
    mount();
    await choose("sara ali");
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    const dialog = await screen.findByTestId("password-reset-dialog");
    fireEvent.change(dialog.querySelector("#reset-code")!, { target: { value: "ab12cd34ef56" } });
    fireEvent.change(dialog.querySelector("#reset-password")!, { target: { value: " pass12" } });
    fireEvent.change(dialog.querySelector("#reset-confirm")!, { target: { value: " pass12" } });
    fireEvent.click(screen.getByRole("button", { name: "Reset password" }));
    expect(await screen.findByText("Too many attempts. Try again in 15 minutes.")).toBeTruthy();
    const sent = server.sent.find((r) => r.path === "/api/auth/recover");
    expect(sent?.body).toMatchObject({
      username: "Sara Ali",
      recoveryCode: "AB12-CD34-EF56",
      newPassword: " pass12",
    });
    expect(
      (screen.getByRole("button", { name: "Reset password" }) as HTMLButtonElement).disabled,
    ).toBe(true);
  });
});
