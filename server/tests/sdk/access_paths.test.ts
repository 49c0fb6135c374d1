// The same rights on every path a client can take: batch requests, realtime events, filters and
// sorts, revoked tokens and the review switch.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import {
  addStaff,
  client,
  failure,
  reached,
  signInStaff,
  startServer,
  type TestServer,
} from "./server";

let server: TestServer;
let root: PocketBase;

const member = (name: string, fields: Record<string, unknown> = {}) => addStaff(root, name, fields);

const signIn = (name: string) => signInStaff(server, name);

async function batch(pb: PocketBase, requests: unknown[]) {
  const res = await fetch(server.url + "/api/batch", {
    method: "POST",
    headers: { "content-type": "application/json", authorization: pb.authStore.token },
    body: JSON.stringify({ requests }),
  });
  return { status: res.status, body: await res.json() };
}

async function post(pb: PocketBase | null, path: string, body: unknown = {}) {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (pb) headers.authorization = pb.authStore.token;
  const res = await fetch(server.url + path, {
    method: "POST",
    headers,
    body: JSON.stringify(body),
  });
  return { status: res.status, body: await res.json().catch(() => null) };
}

beforeAll(async () => {
  server = await startServer();
  root = await server.admin();
  await member("till1", { role: "cashier", role_key: "cashier" });
  await member("till2", { role: "cashier", role_key: "cashier" });
  await member("boss", { role: "admin", role_key: "admin" });
  await member("lead", {
    role: "cashier",
    role_key: "cashier",
    permission_overrides: { grant: ["staff.view", "staff.edit", "staff.permissions.manage"] },
  });
});

afterAll(async () => {
  expect(await server.stop()).toBe(0);
});

describe("batch requests", () => {
  it("run the checks of the single-record API", async () => {
    const cashier = await signIn("till1");
    const lead = await signIn("lead");
    const me = cashier.authStore.record!;
    const other = await root.collection("users").getFirstListItem('name = "till2"');
    const boss = await root.collection("users").getFirstListItem('name = "boss"');
    const admins = await root.collection("users").getFullList({ filter: 'role_key = "admin"' });
    const user = (id: string) => "/api/collections/users/records/" + id;
    const cases: [string, PocketBase, unknown[], string][] = [
      [
        "own role",
        cashier,
        [{ method: "PATCH", url: user(me.id), body: { role_key: "owner" } }],
        "own_access",
      ],
      [
        "another member",
        cashier,
        [{ method: "PATCH", url: user(other.id), body: { role: "admin" } }],
        "forbidden",
      ],
      [
        "server-only field",
        cashier,
        [
          {
            method: "PATCH",
            url: user(me.id),
            body: { recovery_code_set_at: "2026-01-01 00:00:00.000Z" },
          },
        ],
        "server_field",
      ],
      ["delete another", cashier, [{ method: "DELETE", url: user(other.id) }], "forbidden"],
      [
        "beyond own rights",
        lead,
        [
          {
            method: "PATCH",
            url: user(other.id),
            body: { permission_overrides: { grant: ["settings.manage"] } },
          },
        ],
        "beyond_own_rights",
      ],
      [
        "a member above",
        lead,
        [{ method: "PATCH", url: user(boss.id), body: { name: "x" } }],
        "beyond_own_rights",
      ],
      [
        "every administrator",
        root,
        admins.map((a) => ({ method: "PATCH", url: user(a.id), body: { is_active: false } })),
        "last_active_admin",
      ],
      [
        "a settings group",
        cashier,
        [
          {
            method: "PATCH",
            url: "/api/collections/settings/records/qzsettings00001",
            body: { restaurantName: "x" },
          },
        ],
        "settings_right_missing",
      ],
    ];
    for (const [what, pb, requests, code] of cases) {
      const answer = await batch(pb, requests);
      expect(answer.status, what).toBe(400);
      const failed = Object.values(answer.body.data.requests)[0] as {
        response: { data: Record<string, unknown> };
      };
      const data = failed.response.data;
      expect(data.error ?? (Object.values(data)[0] as { code: string }).code, what).toBe(code);
    }
    expect((await root.collection("users").getOne(me.id)).role_key).toBe("cashier");
    const after = await root.collection("users").getOne(other.id);
    expect(JSON.stringify(after.permission_overrides)).not.toContain("settings.manage");
  });
});

describe("data scopes", () => {
  it("are granted no wider than the caller's own", async () => {
    // The lead sees only their own orders, as a cashier does.
    const lead = await signIn("lead");
    const other = await root.collection("users").getFirstListItem('name = "till2"');
    const wide = { scopes: { "orders.view": "all" } };
    // Started one at a time, so no refusal is left unawaited while another is checked.
    const cases: [string, () => Promise<unknown>][] = [
      ["override", () => lead.collection("users").update(other.id, { permission_overrides: wide })],
      [
        "custom role",
        () =>
          lead.collection("roles").create({
            key: "all_orders",
            name: "All orders",
            grants: ["orders.view"],
            default_scope: "all",
          }),
      ],
    ];
    for (const [what, write] of cases) {
      const err = await failure(write());
      expect(err.status, what).toBe(403);
      expect(err.response.data.error, what).toBe("beyond_own_rights");
    }
    const same = { scopes: { "orders.view": "own" } };
    const kept = await lead.collection("users").update(other.id, { permission_overrides: same });
    expect(kept.permission_overrides).toEqual(same);
    await root.collection("users").update(other.id, { permission_overrides: {} });
  });
});

describe("realtime events on members", () => {
  it("carry only what the REST answer shows to the same caller", async () => {
    const anonymous = client(server);
    const cashier = await signIn("till1");
    const seenByGuest: Record<string, unknown>[] = [];
    const seenByCashier: Record<string, unknown>[] = [];
    await anonymous.collection("users").subscribe("*", (e) => seenByGuest.push(e.record));
    await cashier.collection("users").subscribe("*", (e) => seenByCashier.push(e.record));
    const other = await root.collection("users").getFirstListItem('name = "till2"');
    await root.collection("users").update(other.id, { name: "till2b" });
    await reached(() => seenByGuest.length > 0 && seenByCashier.length > 0, 3000);
    const rest = await anonymous.collection("users").getOne(other.id);
    expect(Object.keys(seenByGuest[0]).sort()).toEqual(Object.keys(rest).sort());
    const restCashier = await cashier.collection("users").getOne(other.id);
    expect(Object.keys(seenByCashier[0]).sort()).toEqual(Object.keys(restCashier).sort());
    await root.collection("users").update(other.id, { name: "till2" });
    await anonymous.realtime.unsubscribe();
    await cashier.realtime.unsubscribe();
  });

  it.each([
    ["deactivated", "leaver1", { is_active: false }],
    [
      "given a new password",
      "leaver2",
      { password: "changed-123", passwordConfirm: "changed-123" },
    ],
  ])("stop reaching a member who is %s", async (_what, name, change) => {
    const gone = await member(name, { role: "admin", role_key: "admin" });
    const pb = await signIn(name);
    const roles: unknown[] = [];
    const members: Record<string, unknown>[] = [];
    await pb.collection("roles").subscribe("*", (e) => roles.push(e.record));
    await pb.collection("users").subscribe("*", (e) => members.push(e.record));
    await root.collection("users").update(gone.id, change);
    await root.collection("roles").create({ key: "probe_" + name, name: "Probe", grants: [] });
    // Events reach one stream in commit order: once the marker is in, the role event had its turn.
    const marker = await root.collection("users").update(gone.id, { name: name + "b" });
    await reached(() => members.some((m) => m.name === marker.name), 3000);
    expect(roles).toEqual([]);
    await pb.realtime.unsubscribe();
  });
});

describe("filters and sorts on fields the answer leaves out", () => {
  it("refuse fields a cashier cannot see of other members", async () => {
    const cashier = await signIn("till1");
    for (const filter of [
      'email ~ "till2"',
      'pin_set_at != ""',
      'permissions ~ "a"',
      'role_key = "cashier" && name = "till2"',
    ]) {
      const found = await cashier
        .collection("users")
        .getList(1, 50, { filter })
        .then((l) => l.items.filter((u) => u.name !== "till1"))
        .catch(() => []);
      expect(found, filter).toEqual([]);
    }
  });

  it("answer nothing to an anonymous probe of hidden fields", async () => {
    const guest = client(server);
    for (const query of [
      { filter: 'password~"a"' },
      { filter: 'recovery_code_hash!=""' },
      { sort: "recovery_code_hash" },
      { sort: "email" },
    ]) {
      const items = await guest
        .collection("users")
        .getList(1, 50, query)
        .then((l) => l.items)
        .catch(() => []);
      expect(items, JSON.stringify(query)).toEqual([]);
    }
  });
});

describe("revoked tokens", () => {
  it.each([
    ["deactivated", "revoked1", { is_active: false }],
    [
      "given a new password",
      "revoked2",
      { password: "changed-123", passwordConfirm: "changed-123" },
    ],
  ])("of a member who is %s are refused on every route", async (_what, name, change) => {
    const record = await member(name, { role: "admin", role_key: "admin" });
    const pb = await signIn(name);
    await root.collection("users").update(record.id, change);
    // A list whose rule the caller fails is empty rather than refused.
    expect((await pb.collection("roles").getList()).items).toEqual([]);
    const gen = await post(pb, "/api/users/recovery/generate", { userId: record.id });
    expect(gen.status).toBe(403);
    expect((await failure(pb.collection("users").authRefresh())).status).toBe(401);
  });
});

describe("the review switch", () => {
  it("refuses batch writes and domain writes, and only the superuser turns it", async () => {
    const boss = await signIn("boss");
    expect((await post(boss, "/api/admin/review-mode", { reviewing: true })).status).toBe(403);
    expect((await post(null, "/api/admin/review-mode", { reviewing: true })).status).toBe(403);
    expect((await post(boss, "/api/admin/backup/restore-grant/consume", {})).status).toBe(403);
    expect((await post(null, "/api/admin/backup/restore-grant/consume", {})).status).toBe(403);
    expect((await post(root, "/api/admin/review-mode", { reviewing: true })).status).toBe(200);
    try {
      const answer = await batch(boss, [
        { method: "POST", url: "/api/collections/roles/records", body: { key: "r2", name: "R2" } },
      ]);
      expect(answer.status).toBe(403);
      expect(answer.body.error).toBe("review_read_only");
      const ack = await post(boss, "/api/auth/recovery-notice-ack");
      expect(ack.body.error).toBe("review_read_only");
      expect((await signIn("boss")).authStore.isValid).toBe(true);
      await boss.collection("roles").subscribe("*", () => {});
      await boss.realtime.unsubscribe();
    } finally {
      await post(root, "/api/admin/review-mode", { reviewing: false });
    }
  });
});
