// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  installFakeFetch,
  listPage,
  type Answer,
  type SentRequest,
} from "../shell/access/testing/fakeFetch";
import { testMember } from "../shell/access/testing/member";
import { useUserStore } from "../shell/access/userStore";
import { useToastStore } from "../shell/providers/toast";
import { StaffModal } from "./StaffModal";

let server: ReturnType<typeof installFakeFetch>;
// An older member with the same name: a look-up by name would find this one first.
const listed = [
  { id: "old1", name: "sam", role: "cashier", is_active: true },
  { id: "new1", name: "sam", role: "cashier", is_active: true },
];

function answers(overrides: Record<string, Answer> = {}) {
  return (req: SentRequest): Answer => {
    const key = `${req.method} ${req.path}`;
    if (key in overrides) return overrides[key];
    if (key === "POST /api/collections/users/records")
      return { status: 200, body: { id: "new1", name: "sam", role: "cashier" } };
    if (key === "GET /api/collections/users/records")
      return { status: 200, body: listPage(listed) };
    if (key === "POST /api/cash-drawer/set-pin") return { status: 200, body: { ok: true } };
    if (key === "POST /api/users/recovery/generate")
      return {
        status: 200,
        body: { ok: true, code: "AB12-CD34-EF56", setAt: "2026-03-05 08:07:00Z" },
      };
    return { status: 200, body: {} };
  };
}

const toasts = () =>
  useToastStore.getState().toasts.map((t) => `${String(t.title)}: ${String(t.description ?? "")}`);

function fill(testId: string, value: string) {
  fireEvent.change(screen.getByTestId(testId), { target: { value } });
}

function mountNew(onClose = () => {}) {
  render(<StaffModal open onClose={onClose} />);
  fill("member-username", "Sam");
  fill("member-password", "secret1");
  fill("member-confirm-password", "secret1");
}

beforeEach(() => {
  server = installFakeFetch();
  useUserStore.setState({ currentUser: testMember({ role: "admin" }), users: [] });
  useToastStore.setState({ toasts: [] });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const sentTo = (path: string) => server.sent.filter((r) => r.path === path);

describe("StaffModal, new member", () => {
  it("stores the PIN and the first code for the id the create answer gave, and shows the code", async () => {
    server.answerWith(answers());
    mountNew();
    fill("member-pin", "1234");
    fireEvent.click(screen.getByTestId("member-save"));
    await screen.findByTestId("recovery-code-dialog");
    expect(screen.getByTestId("recovery-code").textContent).toBe("AB12-CD34-EF56");
    expect(sentTo("/api/cash-drawer/set-pin").map((r) => r.body)).toEqual([
      { pin: "1234", userId: "new1" },
    ]);
    expect(sentTo("/api/users/recovery/generate").map((r) => r.body)).toEqual([{ userId: "new1" }]);
    const created = sentTo("/api/collections/users/records").find((r) => r.method === "POST");
    expect(created?.body).toMatchObject({
      name: "sam",
      role: "custom",
      email: "sam@staff.quenzo.local",
    });
  });

  it("a PIN that cannot be stored keeps the member and says so", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    server.answerWith(
      answers({ "POST /api/cash-drawer/set-pin": { status: 400, body: { error: "bad" } } }),
    );
    mountNew();
    fill("member-pin", "1234");
    fireEvent.click(screen.getByTestId("member-save"));
    await screen.findByTestId("recovery-code-dialog");
    expect(toasts().join("\n")).toContain("Could not save the security PIN.");
  });

  it("without a code the member stays, the dialog closes and the way to make one is named", async () => {
    server.answerWith(
      answers({
        "POST /api/users/recovery/generate": { status: 400, body: { error: "forbidden" } },
      }),
    );
    let closed = 0;
    mountNew(() => (closed += 1));
    fill("member-pin", "1234");
    fireEvent.click(screen.getByTestId("member-save"));
    await waitFor(() => expect(closed).toBe(1));
    expect(toasts()).toEqual([
      "Could not generate the recovery code.: Use Edit → Security to generate one.",
    ]);
    expect(screen.queryByTestId("recovery-code-dialog")).toBeNull();
  });

  it("refuses a three-digit PIN before anything is sent", async () => {
    server.answerWith(answers());
    mountNew();
    fill("member-pin", "123");
    fireEvent.click(screen.getByTestId("member-save"));
    await waitFor(() =>
      expect(toasts()).toEqual(["Validation Error: The security PIN must be 4–8 digits."]),
    );
    expect(server.sent.filter((r) => r.method === "POST")).toEqual([]);
  });
});
