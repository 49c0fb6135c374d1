// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pb } from "../pb";
import { PREDEFINED_ROLES } from "./catalogue";
import { resolveEffective } from "./effective";
import { useRolesStore } from "./rolesStore";
import { fakeToken, installFakeFetch, listPage } from "./testing/fakeFetch";
import {
  currentUserOf,
  isTokenValid,
  recoveryNoticeOf,
  useUserStore,
  type CurrentUser,
} from "./userStore";
import { testMember } from "./testing/member";

let server: ReturnType<typeof installFakeFetch>;

beforeEach(() => {
  server = installFakeFetch();
  localStorage.clear();
  pb.authStore.clear();
  useUserStore.setState({
    users: [],
    currentUser: null,
    token: null,
    error: null,
    isLoading: false,
    pendingRecoveryNotice: null,
  });
  useRolesStore.setState({
    roles: [...PREDEFINED_ROLES],
    loaded: true,
    loading: false,
    version: 0,
  });
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const signedIn = (user: Partial<CurrentUser>) =>
  useUserStore.setState({ currentUser: testMember(user) });

describe("login", () => {
  it("stores the token for 24 hours and the signed-in user", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-05T09:00:00Z"));
    const token = fakeToken(Math.floor(Date.now() / 1000) + 3600);
    server.answerWith(() => ({
      status: 200,
      body: {
        token,
        record: {
          id: "u1",
          collectionName: "users",
          name: "sara",
          email: "sara@x",
          role_key: "cashier",
          permission_overrides: {},
          recovery_code_regenerated_at: "2026-03-01 10:00:00.000Z",
        },
      },
    }));
    expect(await useUserStore.getState().login("sara@x", "pw")).toBe(true);
    expect(server.sent[0].path).toBe("/api/collections/users/auth-with-password");
    expect(localStorage.getItem("token")).toBe(token);
    expect(localStorage.getItem("token_expires_at")).toBe(
      String(Date.parse("2026-03-05T09:00:00Z") + 86_400_000),
    );
    expect(useUserStore.getState().currentUser).toEqual({
      id: "u1",
      name: "sara",
      username: "sara@x",
      email: "sara@x",
      role: "cashier",
      permissions: [],
      isActive: true,
      roleKey: "cashier",
    });
    expect(useUserStore.getState().pendingRecoveryNotice).toEqual({
      regeneratedAt: "2026-03-01 10:00:00.000Z",
      regeneratedBy: "",
    });
    expect(pb.authStore.token).toBe(token);
    expect(isTokenValid()).toBe(true);
  });

  it("answers false and keeps the message on a refusal", async () => {
    server.answerWith(() => ({ status: 400, body: { message: "Failed to authenticate." } }));
    expect(await useUserStore.getState().login("x", "y")).toBe(false);
    expect(useUserStore.getState()).toMatchObject({
      currentUser: null,
      token: null,
      isLoading: false,
      error: "Failed to authenticate.",
    });
  });
});

describe("recoveryNoticeOf", () => {
  it.each([
    [{}, null],
    [
      {
        recovery_code_regenerated_at: "2026-03-02 10:00:00Z",
        recovery_code_notice_ack_at: "2026-03-01 10:00:00Z",
        recovery_code_regenerated_by: "boss",
      },
      { regeneratedAt: "2026-03-02 10:00:00Z", regeneratedBy: "boss" },
    ],
    [
      {
        recovery_code_regenerated_at: "2026-03-02 10:00:00Z",
        recovery_code_notice_ack_at: "2026-03-03 10:00:00Z",
      },
      null,
    ],
  ])("%j gives %j", (record, expected) => {
    expect(recoveryNoticeOf(record)).toEqual(expected);
  });

  it("gives a signed-in user the cashier role when the record has none", () => {
    expect(currentUserOf({ id: "u" }).role).toBe("cashier");
  });
});

describe("logout", () => {
  it("clears the session everywhere", () => {
    localStorage.setItem("token", "t");
    localStorage.setItem("token_expires_at", "1");
    pb.authStore.save(fakeToken(), null);
    signedIn({});
    useUserStore.getState().logout();
    expect(localStorage.getItem("token")).toBeNull();
    expect(pb.authStore.token).toBe("");
    expect(useUserStore.getState().currentUser).toBeNull();
  });
});

describe("hasPermission", () => {
  it.each([
    ["no user", null, "orders.view", false],
    [
      "a legacy admin, anything",
      { role: "admin", roleKey: "cashier" },
      "analytics.owner.view",
      true,
    ],
    ["a cashier role, by id", { roleKey: "cashier" }, "sales.cart.clear", true],
    ["a cashier role, by legacy key", { roleKey: "cashier" }, "pos_clear_cart", true],
    [
      "a cashier role, revoked",
      { roleKey: "cashier", overrides: { revoke: ["sales.cart.clear"] } },
      "pos_clear_cart",
      false,
    ],
    [
      "a role plus the legacy list",
      { roleKey: "waiter", permissions: ["order_edit"] },
      "orders.edit",
      true,
    ],
    ["a legacy list alone", { permissions: ["user_view"] }, "staff.view", true],
    ["nothing granted", { role: "waiter" }, "orders.view", false],
  ])("%s", (_, user, x, expected) => {
    if (user) signedIn(user);
    expect(useUserStore.getState().hasPermission(x as string)).toBe(expected);
  });

  it("follows a roles reload", () => {
    signedIn({ roleKey: "bar" });
    expect(useUserStore.getState().hasPermission("kds.view")).toBe(false);
    useRolesStore.setState({
      roles: [{ id: "bar", name: "Bar", system: false, grants: ["kds.*"] }],
      version: 1,
    });
    expect(useUserStore.getState().hasPermission("kds.view")).toBe(true);
  });
});

describe("migrateToRbac", () => {
  it("moves members without a role key and counts them", async () => {
    const cashierKeys = [...resolveEffective("cashier", PREDEFINED_ROLES).legacyKeys];
    const members = [
      {
        id: "a",
        name: "amal",
        role: "cashier",
        permissions: [...cashierKeys.filter((k) => k !== "pos_clear_cart"), "order_edit"],
      },
      { id: "b", name: "badr", role: "waiter", role_key: "waiter" },
      { id: "c", name: "chef", role: "admin", permissions: [] },
    ];
    server.answerWith((req) => {
      if (req.path.startsWith("/api/collections/roles")) return { status: 200, body: listPage([]) };
      if (req.method === "GET") return { status: 200, body: listPage(members) };
      return { status: 200, body: { id: req.path.split("/").pop() } };
    });
    await useUserStore.getState().syncUsers();
    expect(await useUserStore.getState().migrateToRbac()).toBe(2);
    const writes = server.sent.filter((r) => r.method === "PATCH");
    expect(writes.map((w) => [w.path.split("/").pop(), w.body])).toEqual([
      [
        "a",
        {
          role_key: "cashier",
          permission_overrides: { grant: ["orders.edit"], revoke: ["sales.cart.clear"] },
        },
      ],
      ["c", { role_key: "admin", permission_overrides: {} }],
    ]);
  });

  it("writes nothing when every member has a role key", async () => {
    server.answerWith((req) =>
      req.path.startsWith("/api/collections/roles")
        ? { status: 200, body: listPage([]) }
        : {
            status: 200,
            body: listPage([{ id: "b", name: "badr", role: "waiter", role_key: "waiter" }]),
          },
    );
    await useUserStore.getState().syncUsers();
    expect(await useUserStore.getState().migrateToRbac()).toBe(0);
    expect(server.sent.some((r) => r.method === "PATCH")).toBe(false);
  });

  it("lists members with an empty role as custom", async () => {
    server.answerWith((req) =>
      req.path.startsWith("/api/collections/roles")
        ? { status: 200, body: listPage([]) }
        : { status: 200, body: listPage([{ id: "b", name: "badr", role: "" }]) },
    );
    await useUserStore.getState().syncUsers();
    expect(useUserStore.getState().users[0]).toMatchObject({ role: "custom", isActive: true });
  });
});
