// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecordModel } from "pocketbase";
import { PREDEFINED_ROLES } from "./catalogue";
import { fromRole, lenientList, rolesApi, toRole } from "./rolesApi";
import { useRolesStore } from "./rolesStore";
import { installFakeFetch, listPage } from "./testing/fakeFetch";

let server: ReturnType<typeof installFakeFetch>;
beforeEach(() => {
  server = installFakeFetch();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  useRolesStore.setState({
    roles: [...PREDEFINED_ROLES],
    loaded: false,
    loading: false,
    version: 0,
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("lenientList", () => {
  it.each([
    ['["a","b"]', ["a", "b"]],
    [
      [["a", ["b"]], "", 3, "c"],
      ["a", "b", "c"],
    ],
    ["", []],
    ["not json", []],
    [{ a: 1 }, []],
    [null, []],
  ])("%j reads as %j", (value, expected) => {
    expect(lenientList(value)).toEqual(expected);
  });
});

describe("role mapping", () => {
  it("reads a record with empty parts left out", () => {
    const role = toRole({
      id: "r1",
      key: "bar",
      name: "",
      grants: '["orders.view"]',
      inherits: [],
      scopes: {},
      system: 0,
    } as unknown as RecordModel);
    expect(role).toEqual({ id: "bar", name: "bar", grants: ["orders.view"], system: false });
  });

  it("writes only the fields the record carries", () => {
    expect(fromRole({ id: "bar", name: "Bar", description: undefined })).toEqual({
      key: "bar",
      name: "Bar",
      description: "",
    });
  });
});

describe("rolesApi.getAll", () => {
  it.each([
    ["an empty collection", { status: 200, body: listPage([]) }],
    ["a missing collection", { status: 404, body: { message: "missing" } }],
    ["a failure", { status: 500, body: {} }],
  ])("gives the predefined roles for %s", async (_, answer) => {
    server.answerWith(() => answer);
    expect((await rolesApi.getAll()).map((r) => r.id)).toEqual(PREDEFINED_ROLES.map((r) => r.id));
  });

  it("gives only the stored roles when there are some", async () => {
    server.answerWith(() => ({
      status: 200,
      body: listPage([{ id: "x", key: "bar", name: "Bar", grants: [] }]),
    }));
    expect((await rolesApi.getAll()).map((r) => r.id)).toEqual(["bar"]);
  });
});

describe("rolesApi.update", () => {
  it("finds the record by a bound key, never pasted filter text", async () => {
    server.answerWith((req) =>
      req.method === "GET"
        ? { status: 200, body: listPage([{ id: "rec1", key: 'a" || 1=1' }]) }
        : { status: 200, body: { id: "rec1", key: "a" } },
    );
    await rolesApi.update('a" || 1=1', { name: "A" });
    expect(server.sent[0].query.get("filter")).toBe(`key = "a\\" || 1=1"`);
    expect(server.sent[1]).toMatchObject({
      method: "PATCH",
      path: "/api/collections/roles/records/rec1",
    });
  });

  it("fails when no record has the key", async () => {
    server.answerWith(() => ({ status: 200, body: listPage([]) }));
    await expect(rolesApi.remove("ghost")).rejects.toBeTruthy();
  });
});

describe("useRolesStore.loadRoles", () => {
  it("raises the version once per load and skips a second unforced load", async () => {
    server.answerWith(() => ({ status: 404, body: {} }));
    const store = useRolesStore.getState();
    await store.loadRoles();
    await store.loadRoles();
    expect(useRolesStore.getState()).toMatchObject({ loaded: true, loading: false, version: 1 });
    await store.loadRoles(true);
    expect(useRolesStore.getState().version).toBe(2);
    expect(useRolesStore.getState().roles).toHaveLength(7);
  });

  it("returns at once while a load runs", async () => {
    server.answerWith(() => ({ status: 200, body: listPage([]) }));
    const first = useRolesStore.getState().loadRoles();
    await useRolesStore.getState().loadRoles(true);
    await first;
    expect(useRolesStore.getState().version).toBe(1);
  });
});
