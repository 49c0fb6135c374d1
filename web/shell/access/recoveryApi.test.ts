// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatRecoveryInput, recoveryApi } from "./recoveryApi";
import { installFakeFetch, type Answer } from "./testing/fakeFetch";
import {
  loadActiveUsers,
  loadActiveUsersAhead,
  noticeDateTime,
  showsDefaultAdminHint,
  takeActiveUsers,
} from "./signInForm";
import { loginIdentity, LOGIN_SUFFIX } from "./loginIdentity";
import { usersApi, type StaffUser } from "./usersApi";

let server: ReturnType<typeof installFakeFetch>;
beforeEach(() => {
  server = installFakeFetch();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("formatRecoveryInput", () => {
  it.each([
    ["ab12cd34ef56gh", "AB12-CD34-EF56"],
    ["ab-1", "AB1"],
    ["abcd", "ABCD"],
    ["abcde", "ABCD-E"],
    ["", ""],
    [undefined, ""],
  ])("%s gives %s", (text, expected) => {
    expect(formatRecoveryInput(text)).toBe(expected);
  });
});

describe("loginIdentity", () => {
  it.each([
    ["Sara Ali", `sara ali${LOGIN_SUFFIX}`],
    ["  omar ", `omar${LOGIN_SUFFIX}`],
    [`omar${LOGIN_SUFFIX}`, `omar${LOGIN_SUFFIX}`],
    ["سارة", `سارة${LOGIN_SUFFIX}`],
  ])("%s signs in as %s", (name, identity) => {
    expect(loginIdentity(name)).toBe(identity);
  });
});

describe("recoverPassword", () => {
  const request = {
    username: "Sara",
    recoveryCode: "AB12-CD34-EF56",
    newPassword: " pass1 ",
    newPasswordConfirm: " pass1 ",
    terminal: "t",
  };
  it.each<[string, Answer, unknown]>([
    ["success", { status: 200, body: { ok: true } }, { ok: true }],
    [
      "a lock",
      { status: 429, body: { error: "locked", retryAfterMinutes: 7 } },
      { ok: false, error: "locked", retryAfterMinutes: 7 },
    ],
    [
      "a weak password",
      { status: 400, body: { error: "password_invalid", message: "Too short" } },
      { ok: false, error: "password_invalid", message: "Too short" },
    ],
    ["a 500 without JSON", { status: 500, body: "oops" }, { ok: false, error: "network" }],
    ["no server", "unreachable", { ok: false, error: "network" }],
  ])("maps %s", async (_, answer, expected) => {
    server.answerWith(() => answer);
    expect(await recoveryApi.recoverPassword(request)).toEqual(expected);
  });

  it("sends the request as typed, without a session header", async () => {
    server.answerWith(() => ({ status: 200, body: { ok: true } }));
    await recoveryApi.recoverPassword(request);
    expect(server.sent[0]).toMatchObject({
      method: "POST",
      path: "/api/auth/recover",
      body: request,
    });
    expect(server.sent[0].headers.authorization).toBeUndefined();
  });
});

describe("generate", () => {
  it("sends only the given parts and maps a failure code", async () => {
    server.answerWith(() => ({ status: 403, body: { error: "step_up_required" } }));
    expect(await recoveryApi.generate("u2")).toEqual({ ok: false, error: "step_up_required" });
    expect(server.sent[0].body).toEqual({ userId: "u2" });
    server.answerWith(() => ({
      status: 200,
      body: { ok: true, code: "AAAA-BBBB-CCCC", setAt: "now" },
    }));
    expect(await recoveryApi.generate("u2", "pw", "till")).toEqual({
      ok: true,
      code: "AAAA-BBBB-CCCC",
      setAt: "now",
    });
    expect(server.sent[1].body).toEqual({ userId: "u2", adminPassword: "pw", terminal: "till" });
  });
});

describe("logAction", () => {
  it("records a refused print as a failure, and leaves the outcome out when none is known", async () => {
    server.answerWith(() => ({ status: 200, body: { ok: true } }));
    recoveryApi.logAction("u2", "print", undefined, false);
    recoveryApi.logAction("u2", "copy");
    await vi.waitFor(() => expect(server.sent).toHaveLength(2));
    expect(server.sent[0].body).toEqual({ userId: "u2", action: "print", success: false });
    expect(server.sent[1].body).toEqual({ userId: "u2", action: "copy" });
  });
});

describe("loadActiveUsers", () => {
  const user = (name: string, isActive = true) => ({ id: name, name, isActive }) as StaffUser;

  it("keeps the active ones", async () => {
    expect(
      (await loadActiveUsers(async () => [user("a"), user("b", false)]))?.map((u) => u.name),
    ).toEqual(["a"]);
  });

  it("tries four times in all while the server is unreachable", async () => {
    const getAll = vi.fn(async () =>
      Promise.reject(Object.assign(new Error("down"), { status: 0 })),
    );
    expect(await loadActiveUsers(getAll, 3, 0)).toBeNull();
    expect(getAll).toHaveBeenCalledTimes(4);
  });

  it("the list asked for ahead is taken once; the next take asks the server again", async () => {
    const ahead = vi.fn(async () => [user("a"), user("b", false)]);
    const later = vi.spyOn(usersApi, "getAll").mockResolvedValue([user("c")]);
    loadActiveUsersAhead(ahead);
    expect((await takeActiveUsers())?.map((u) => u.name)).toEqual(["a"]);
    expect((await takeActiveUsers())?.map((u) => u.name)).toEqual(["c"]);
    expect(ahead).toHaveBeenCalledTimes(1);
    expect(later).toHaveBeenCalledTimes(1);
    later.mockRestore();
  });

  it("a second ask before the list is taken keeps the first, so the list goes out once", async () => {
    const first = vi.fn(async () => [user("a")]);
    const second = vi.fn(async () => [user("b")]);
    loadActiveUsersAhead(first);
    loadActiveUsersAhead(second);
    expect((await takeActiveUsers())?.map((u) => u.name)).toEqual(["a"]);
    expect(second).not.toHaveBeenCalled();
  });

  it("does not retry a refusal", async () => {
    const getAll = vi.fn(async () =>
      Promise.reject(Object.assign(new Error("no"), { status: 403 })),
    );
    expect(await loadActiveUsers(getAll, 3, 0)).toBeNull();
    expect(getAll).toHaveBeenCalledTimes(1);
  });
});

describe("sign-in helpers", () => {
  it("shows a regeneration in local day/month/year and 24-hour time", () => {
    expect(noticeDateTime(new Date(2026, 2, 5, 9, 7).toISOString())).toEqual({
      date: "05/03/2026",
      time: "09:07",
    });
  });

  it.each([
    [[{ name: "admin" }], true],
    [[{ name: "admin" }, { name: "sara" }], false],
    [[{ name: "sara" }], false],
  ])("the default admin hint for %j is %s", (users, expected) => {
    expect(showsDefaultAdminHint(users)).toBe(expected);
  });
});
