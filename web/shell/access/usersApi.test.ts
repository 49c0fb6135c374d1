// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeFetch, listPage, type SentRequest } from "./testing/fakeFetch";
import { LOGIN_SUFFIX } from "./loginIdentity";
import { toStaffUser, usersApi } from "./usersApi";
import type { RecordModel } from "pocketbase";

let server: ReturnType<typeof installFakeFetch>;
const record = (fields: Record<string, unknown>) =>
  ({ id: "u1", collectionId: "c", collectionName: "users", ...fields }) as RecordModel;

beforeEach(() => {
  server = installFakeFetch();
  server.answerWith((req) => ({
    status: 200,
    body:
      req.method === "GET" && !req.path.endsWith("/u1") ? listPage([]) : record({ name: "ali" }),
  }));
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const last = (): SentRequest => server.sent[server.sent.length - 1];

describe("toStaffUser", () => {
  it("maps a bare record with the defaults", () => {
    expect(toStaffUser(record({ role: "", permission_overrides: {} }))).toMatchObject({
      name: "Unknown",
      email: "",
      role: "",
      permissions: [],
      isActive: true,
      overrides: undefined,
      roleKey: undefined,
      hasPin: false,
    });
  });

  it("maps the bookkeeping fields", () => {
    const user = toStaffUser(
      record({
        email: "sara@x",
        is_active: false,
        role_key: "waiter",
        permission_overrides: { grant: ["kds.view"] },
        pin_set_at: "2026-01-01 10:00:00.000Z",
      }),
    );
    expect(user).toMatchObject({
      username: "sara@x",
      isActive: false,
      roleKey: "waiter",
      overrides: { grant: ["kds.view"] },
      hasPin: true,
    });
  });
});

describe("usersApi writes", () => {
  it("create always builds the identity from the name and trims the password", async () => {
    await usersApi.create({
      name: "sara",
      email: "other@mail",
      password: "  secret1 ",
      role: "cashier",
      roleKey: "cashier",
      overrides: null,
    });
    expect(last().method).toBe("POST");
    expect(last().body).toMatchObject({
      name: "sara",
      email: `sara${LOGIN_SUFFIX}`,
      is_active: true,
      password: "secret1",
      passwordConfirm: "secret1",
      role_key: "cashier",
      permission_overrides: {},
    });
  });

  it.each([
    ["only isActive", { isActive: false }, { is_active: false }],
    ["a blank password", { password: "   ", role: "waiter" }, { role: "waiter" }],
    [
      "a padded password",
      { password: " newpass " },
      { password: "newpass", passwordConfirm: "newpass" },
    ],
    ["a new name", { name: "omar" }, { name: "omar", email: `omar${LOGIN_SUFFIX}` }],
    [
      "role and null overrides",
      { roleKey: "manager", overrides: null, id: "x" },
      { role_key: "manager", permission_overrides: {} },
    ],
  ])("update with %s sends only that", async (_, changes, body) => {
    await usersApi.update("u1", changes);
    expect(last().method).toBe("PATCH");
    expect(last().body).toEqual(body);
  });

  it("update failures are logged and passed on", async () => {
    server.answerWith(() => ({
      status: 400,
      body: { message: "bad", data: { name: { code: "x" } } },
    }));
    await expect(usersApi.update("u1", { name: "a" })).rejects.toMatchObject({ status: 400 });
    expect(console.error).toHaveBeenCalledWith(
      "[usersApi.update] Error detail:",
      expect.anything(),
    );
  });

  it("toggleActive writes the opposite flag", async () => {
    server.answerWith((req) => ({
      status: 200,
      body: record({ is_active: req.method === "GET" ? true : false }),
    }));
    await usersApi.toggleActive("u1");
    expect(last().body).toEqual({ is_active: false });
  });

  it("getAll sorts by name", async () => {
    await usersApi.getAll();
    expect(server.sent[0].query.get("sort")).toBe("name");
  });
});
