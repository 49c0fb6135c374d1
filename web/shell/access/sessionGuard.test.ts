// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pb } from "../pb";
import {
  clearAllAuthState,
  resetAccessReuseForTests,
  takeBlockReason,
  useGuardStore,
  validateAccess,
} from "./sessionGuard";
import { useUserStore } from "./userStore";
import { testMember } from "./testing/member";
import { fakeToken, installFakeFetch } from "./testing/fakeFetch";
import { acceptedSession } from "./testing/signedIn";

let server: ReturnType<typeof installFakeFetch>;
const refreshes = () =>
  server.sent.filter((r) => r.path === "/api/collections/users/auth-refresh").length;
const refreshAnswer = acceptedSession;

beforeEach(() => {
  server = installFakeFetch();
  server.answerWith(refreshAnswer);
  localStorage.clear();
  sessionStorage.clear();
  resetAccessReuseForTests();
  useGuardStore.setState({ blockReason: null });
  pb.authStore.save(fakeToken(), null);
  localStorage.setItem("token", pb.authStore.token);
  useUserStore.setState({
    currentUser: testMember(),
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  pb.authStore.clear();
});

describe("validateAccess", () => {
  it("reuses a success for 30 seconds", async () => {
    expect(await validateAccess()).toEqual({ ok: true });
    expect(await validateAccess()).toEqual({ ok: true });
    expect(refreshes()).toBe(1);
    expect(localStorage.getItem("token_expires_at")).not.toBeNull();
  });

  it.each([401, 403])("ends the session when the server answers %i", async (status) => {
    server.answerWith(() => ({ status, body: { message: "no" } }));
    expect(await validateAccess()).toEqual({ ok: false, reason: "session_invalid" });
    expect(localStorage.getItem("token")).toBeNull();
    expect(useUserStore.getState().currentUser).toBeNull();
  });

  it("ends the session on a locally expired token without asking", async () => {
    pb.authStore.save(fakeToken(Math.floor(Date.now() / 1000) - 10), null);
    expect(await validateAccess()).toEqual({ ok: false, reason: "session_invalid" });
    expect(refreshes()).toBe(0);
  });

  it("keeps the session on an unreachable server, without counting it as a check", async () => {
    server.answerWith(() => "unreachable");
    expect(await validateAccess()).toEqual({ ok: true, unconfirmed: true });
    expect(localStorage.getItem("token")).not.toBeNull();
    server.answerWith(refreshAnswer);
    await validateAccess();
    expect(refreshes()).toBe(2);
  });

  it("asks again after clearAllAuthState and finds the session gone", async () => {
    await validateAccess();
    clearAllAuthState();
    expect(await validateAccess()).toEqual({ ok: false, reason: "session_invalid" });
    expect(pb.authStore.token).toBe("");
  });
});

describe("block reason", () => {
  it("is answered once", () => {
    useGuardStore.getState().setBlockReason("session_invalid");
    expect(takeBlockReason()).toBe("session_invalid");
    expect(takeBlockReason()).toBeNull();
  });

  it("survives a page load through session storage", () => {
    useGuardStore.getState().setBlockReason("session_invalid");
    useGuardStore.setState({ blockReason: null });
    expect(takeBlockReason()).toBe("session_invalid");
    expect(sessionStorage.getItem("guard_block_reason")).toBeNull();
  });
});
