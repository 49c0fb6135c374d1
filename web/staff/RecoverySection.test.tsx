// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeFetch, listPage, type SentRequest } from "../shell/access/testing/fakeFetch";
import { testMember } from "../shell/access/testing/member";
import type { StaffUser } from "../shell/access/usersApi";
import { useUserStore } from "../shell/access/userStore";
import { CODE_MASK, RecoverySection } from "./RecoverySection";

let server: ReturnType<typeof installFakeFetch>;
const sam: StaffUser = {
  id: "m1",
  name: "sam",
  username: "",
  email: "",
  role: "cashier",
  permissions: [],
  isActive: true,
  hasPin: true,
  recoveryCodeSetAt: "2026-03-01 10:00:00Z",
};

function answer(req: SentRequest) {
  if (req.path === "/api/users/recovery/generate") {
    const body = req.body as { adminPassword?: string };
    return body.adminPassword === "right-one"
      ? { status: 200, body: { ok: true, code: "AB12-CD34-EF56", setAt: "2026-03-05 08:07:00Z" } }
      : { status: 403, body: { error: "step_up_failed" } };
  }
  if (req.path === "/api/collections/password_recovery_audit/records")
    return { status: 200, body: listPage([]) };
  if (req.path === "/api/collections/users/records") return { status: 200, body: listPage([]) };
  return { status: 200, body: {} };
}

const audited = () =>
  server.sent
    .filter((r) => r.path === "/api/users/recovery/audit")
    .map((r) => (r.body as { action: string }).action);

beforeEach(() => {
  server = installFakeFetch();
  server.answerWith(answer);
  useUserStore.setState({ currentUser: testMember({ role: "admin", name: "boss" }) });
});
afterEach(() => cleanup());

async function confirmWith(password: string) {
  fireEvent.click(screen.getByRole("button", { name: "Regenerate & Print" }));
  const field = await screen.findByPlaceholderText("Your login password");
  fireEvent.change(field, { target: { value: password } });
  fireEvent.keyDown(field, { key: "Enter" });
}

describe("RecoverySection", () => {
  it("holds no code at first: the mask and the hint show, the code buttons are off", () => {
    render(<RecoverySection member={sam} visible />);
    expect((screen.getByTestId("held-code") as HTMLInputElement).value).toBe(CODE_MASK);
    expect(screen.getByTestId("hidden-hint")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Show code" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
  });

  it("a wrong administrator password generates nothing and says whose password is wanted", async () => {
    render(<RecoverySection member={sam} visible />);
    await confirmWith("wrong");
    await screen.findByText("Wrong password — enter YOUR login password to confirm.");
    expect((screen.getByTestId("held-code") as HTMLInputElement).value).toBe(CODE_MASK);
  });

  it("a confirmed regeneration shows the code; each reveal logs a view, hiding logs nothing", async () => {
    render(<RecoverySection member={sam} visible />);
    await confirmWith("right-one");
    await waitFor(() =>
      expect((screen.getByTestId("held-code") as HTMLInputElement).value).toBe("AB12-CD34-EF56"),
    );
    // Printing without a receipt printer logs the attempt and keeps the code on screen.
    await waitFor(() => expect(audited()).toEqual(["print"]));
    const toggle = screen.getByRole("button", { name: "Show code" });
    fireEvent.click(toggle); // hide
    fireEvent.click(toggle); // reveal
    fireEvent.click(toggle); // hide
    fireEvent.click(toggle); // reveal
    await waitFor(() => expect(audited()).toEqual(["print", "view", "view"]));
  });
});
