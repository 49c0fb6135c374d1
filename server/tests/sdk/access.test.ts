// Rights enforced by the data server itself: members, roles, sign-in, recovery codes and PINs.
import { mkdtempSync, readFileSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import PocketBase from "pocketbase";
import {
  addStaff,
  client,
  failure,
  LOGIN_SUFFIX,
  MEMBER_PASSWORD,
  signInStaff,
  startServer,
  type TestServer,
} from "./server";

const SUFFIX = LOGIN_SUFFIX;
const PASSWORD = MEMBER_PASSWORD;

let server: TestServer;
let root: PocketBase;
let configDir: string;
let adminPassword: string;

const member = (name: string, fields: Record<string, unknown> = {}) => addStaff(root, name, fields);

const signIn = (name: string, password?: string) => signInStaff(server, name, password);

async function post(path: string, body: unknown) {
  const res = await fetch(server.url + path, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

beforeAll(async () => {
  // The seeded administrator's settings file goes to a folder of this run only.
  configDir = mkdtempSync(join(tmpdir(), "qz-config-"));
  process.env.XDG_CONFIG_HOME = configDir;
  server = await startServer();
  root = await server.admin();
  const file = join(configDir, "com.dorvask.quenzo", "initial-admin.json");
  expect(statSync(file).mode & 0o777).toBe(0o600);
  adminPassword = JSON.parse(readFileSync(file, "utf8")).password;
  await member("cashier1", { role: "cashier", role_key: "cashier" });
  await member("cashier2", { role: "cashier", role_key: "cashier" });
  await member("lead", {
    role: "cashier",
    role_key: "cashier",
    permission_overrides: {
      grant: [
        "staff.view",
        "staff.create",
        "staff.edit",
        "staff.assign_role",
        "staff.permissions.manage",
      ],
    },
  });
});

afterAll(async () => {
  await server.stop();
});

describe("the seeded administrator", () => {
  it("signs in with the generated password and has a PIN, never answered", async () => {
    const admin = await signIn("admin", adminPassword);
    const me = admin.authStore.record!;
    expect(me.role).toBe("admin");
    expect(me.role_key).toBe("admin");
    expect(me.pin_set_at).not.toBe("");
    expect(me.pin_hash).toBeUndefined();
  });
});

describe("what each caller sees of members", () => {
  it("answers the sign-in picker's fields only without a session", async () => {
    const list = await client(server).collection("users").getFullList({ sort: "name" });
    expect(list.map((u) => u.name)).toContain("admin");
    for (const u of list)
      expect(Object.keys(u).sort()).toEqual(
        ["avatar", "collectionId", "collectionName", "id", "is_active", "name", "role"].sort(),
      );
    // Filters could probe the fields the answer leaves out.
    const probed = await client(server)
      .collection("users")
      .getList(1, 10, { filter: 'role_key = "admin"' });
    expect(probed.items).toHaveLength(0);
  });

  it("keeps other members' permissions from a cashier, not from the staff lead", async () => {
    const cashier = await signIn("cashier1");
    const seen = await cashier.collection("users").getFirstListItem('name = "cashier2"');
    expect(seen.permissions).toBeUndefined();
    expect(seen.role_key).toBeUndefined();
    const own = await cashier.collection("users").getFirstListItem('name = "cashier1"');
    expect(own.role_key).toBe("cashier");
    const lead = await signIn("lead");
    expect((await lead.collection("users").getFirstListItem('name = "cashier2"')).role_key).toBe(
      "cashier",
    );
  });
});

describe("member writes", () => {
  it("refuses a cashier editing another member or promoting themself", async () => {
    const cashier = await signIn("cashier1");
    const other = await root.collection("users").getFirstListItem('name = "cashier2"');
    const edit = await failure(cashier.collection("users").update(other.id, { name: "x" }));
    expect(edit.status).toBe(403);
    const me = cashier.authStore.record!;
    for (const change of [
      { role: "admin" },
      { role_key: "owner" },
      { permission_overrides: { grant: ["staff.edit"] } },
      { permissions: ["user_edit"] },
    ]) {
      const e = await failure(cashier.collection("users").update(me.id, change));
      expect(e.status, JSON.stringify(change)).toBe(403);
      expect(e.response.data.error).toBe("own_access");
    }
    // The staff screen sends all four back unchanged with every save.
    const fresh = await root.collection("users").getOne(me.id);
    const saved = await cashier.collection("users").update(me.id, {
      name: "cashier1",
      role: fresh.role,
      role_key: fresh.role_key,
      permissions: fresh.permissions,
      permission_overrides: fresh.permission_overrides,
    });
    expect(saved.role_key).toBe("cashier");
  });

  it("lets the staff lead hand out no more than the lead holds", async () => {
    const lead = await signIn("lead");
    const ok = await lead.collection("users").create({
      name: "newbie",
      email: "newbie" + SUFFIX,
      password: PASSWORD,
      passwordConfirm: PASSWORD,
      role: "cashier",
      role_key: "cashier",
    });
    expect(ok.is_active).toBe(true);
    for (const body of [
      { role: "admin", role_key: "admin" },
      { role: "custom", role_key: "manager" },
      {
        role: "cashier",
        role_key: "cashier",
        permission_overrides: { grant: ["settings.manage"] },
      },
    ]) {
      const e = await failure(
        lead.collection("users").create({
          name: "too-much",
          email: "too-much" + SUFFIX,
          password: PASSWORD,
          passwordConfirm: PASSWORD,
          ...body,
        }),
      );
      expect(e.response.data.error, JSON.stringify(body)).toBe("beyond_own_rights");
    }
    const e = await failure(lead.collection("users").update(ok.id, { pin_set_at: "2026-01-01" }));
    expect(e.response.data.error).toBe("server_field");
    // Nor may the lead take over someone above: password, PIN or recovery code.
    const admin = await root.collection("users").getFirstListItem('name = "admin"');
    const takeover = await failure(
      lead.collection("users").update(admin.id, {
        password: "mine-1234",
        passwordConfirm: "mine-1234",
      }),
    );
    expect(takeover.response.data.error).toBe("beyond_own_rights");
    const pin = await failure(
      lead.send("/api/cash-drawer/set-pin", {
        method: "POST",
        body: { pin: "1234", userId: admin.id },
      }),
    );
    expect(pin.status).toBe(403);
  });

  it("takes every name the staff screen allows as the sign-in identity", async () => {
    for (const name of ["سارة", "jean-luc", "li.wei"]) {
      await member(name, { role: "cashier", role_key: "cashier" });
      await signIn(name);
    }
  });

  it("backfills the role key and overrides from a legacy list", async () => {
    const legacy = (await root.collection("roles").getFirstListItem('key = "cashier"')).grants;
    expect(legacy).toHaveLength(30);
    const created = await member("legacy1", {
      role: "cashier",
      permissions: ["view_dashboard", "order_edit"],
    });
    expect(created.role_key).toBe("cashier");
    expect(created.permission_overrides.grant).toEqual(["orders.edit"]);
    expect(created.permission_overrides.revoke).toContain("sales.cart.clear");
  });
});

describe("the last active administrator", () => {
  it("cannot be deactivated, demoted or deleted, even by a superuser", async () => {
    const admin = await root.collection("users").getFirstListItem('name = "admin"');
    for (const change of [{ is_active: false }, { role: "manager", role_key: "manager" }]) {
      const e = await failure(root.collection("users").update(admin.id, change));
      expect(e.status).toBe(409);
      expect(e.response.data.error).toBe("last_active_admin");
    }
    const e = await failure(root.collection("users").delete(admin.id));
    expect(e.response.data.error).toBe("last_active_admin");
    // With a second administrator the first may go inactive.
    const second = await member("admin2", { role: "admin", role_key: "admin" });
    await root.collection("users").update(second.id, { is_active: false });
  });
});

describe("roles", () => {
  it("keeps the predefined roles locked and never lets a client set system", async () => {
    const admin = await signIn("admin", adminPassword);
    const cashierRole = await admin.collection("roles").getFirstListItem('key = "cashier"');
    expect(
      (await failure(admin.collection("roles").update(cashierRole.id, { name: "X" }))).status,
    ).toBe(403);
    expect((await failure(admin.collection("roles").delete(cashierRole.id))).status).toBe(403);
    const e = await failure(
      admin.collection("roles").create({ key: "fake", name: "Fake", grants: [], system: true }),
    );
    expect(e.response.data.error).toBe("system_role");
    const custom = await admin.collection("roles").create({
      key: "shift_lead",
      name: "Shift Lead",
      grants: ["orders.edit"],
      inherits: ["cashier"],
    });
    expect(custom.system).toBe(false);
    const cashier = await signIn("cashier1");
    expect(
      (await failure(cashier.collection("roles").update(custom.id, { grants: ["*"] }))).status,
    ).toBe(403);
  });
});

describe("sign-in", () => {
  it("refuses an inactive member and ends a deactivated member's sessions", async () => {
    const m = await member("leaving", { role: "cashier", role_key: "cashier" });
    const pb = await signIn("leaving");
    await root.collection("users").update(m.id, { is_active: false });
    expect((await failure(pb.collection("users").authRefresh())).status).toBe(401);
    expect((await failure(signIn("leaving"))).status).toBe(400);
  });

  it("ends sessions on a password change", async () => {
    const m = await member("changer");
    const pb = await signIn("changer");
    await root
      .collection("users")
      .update(m.id, { password: "other-123", passwordConfirm: "other-123" });
    expect((await failure(pb.collection("users").authRefresh())).status).toBe(401);
  });

  it("backs off an identity after repeated wrong passwords", async () => {
    await member("guessed");
    for (let i = 0; i < 4; i++)
      expect((await failure(signIn("guessed", "wrong-pass"))).status).toBe(400);
    expect((await failure(signIn("guessed", "wrong-pass"))).status).toBe(429);
    // Locked: even the right password waits.
    expect((await failure(signIn("guessed"))).status).toBe(429);
    await signIn("cashier2");
  });
});

describe("recovery codes", () => {
  it("generates a first code for a member just created, then needs the password", async () => {
    const admin = await signIn("admin", adminPassword);
    const fresh = await admin.collection("users").create({
      name: "rita",
      email: "rita" + SUFFIX,
      password: PASSWORD,
      passwordConfirm: PASSWORD,
      role: "cashier",
      role_key: "cashier",
    });
    const first = await admin.send("/api/users/recovery/generate", {
      method: "POST",
      body: { userId: fresh.id },
    });
    expect(first.code).toMatch(/^[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    const again = await failure(
      admin.send("/api/users/recovery/generate", {
        method: "POST",
        body: { userId: fresh.id },
      }),
    );
    expect(again.response.error).toBe("step_up_required");
    const wrong = await failure(
      admin.send("/api/users/recovery/generate", {
        method: "POST",
        body: { userId: fresh.id, adminPassword: "not-it" },
      }),
    );
    expect(wrong.response.error).toBe("step_up_failed");
    const cashier = await signIn("cashier1");
    const denied = await failure(
      cashier.send("/api/users/recovery/generate", {
        method: "POST",
        body: { userId: fresh.id },
      }),
    );
    expect(denied.status).toBe(403);
    const regenerated = await admin.send("/api/users/recovery/generate", {
      method: "POST",
      body: { userId: fresh.id, adminPassword, terminal: "till 1" },
    });
    const stored = await root.collection("users").getOne(fresh.id);
    expect(stored.recovery_code_hash).toBeUndefined();
    expect(stored.recovery_code_regenerated_by).toBe("admin");

    const reset = {
      username: "rita",
      recoveryCode: regenerated.code.toLowerCase(),
      newPassword: " new-pass-1 ",
      newPasswordConfirm: " new-pass-1 ",
      terminal: "vitest",
    };
    expect(
      (await post("/api/auth/recover", { ...reset, newPasswordConfirm: "x" })).body.error,
    ).toBe("password_mismatch");
    expect(
      (
        await post("/api/auth/recover", {
          ...reset,
          newPassword: "abc",
          newPasswordConfirm: "abc",
        })
      ).body.error,
    ).toBe("password_invalid");
    expect(await post("/api/auth/recover", reset)).toEqual({
      status: 200,
      body: { ok: true },
    });
    const rita = await signIn("rita", "new-pass-1");
    // The code worked once.
    expect((await post("/api/auth/recover", reset)).body.error).toBe("invalid_code");

    expect(rita.authStore.record!.recovery_code_regenerated_at).not.toBe("");
    await rita.send("/api/auth/recovery-notice-ack", {
      method: "POST",
      body: {},
    });
    const acked = await root.collection("users").getOne(fresh.id);
    expect(Date.parse(acked.recovery_code_notice_ack_at)).toBeGreaterThan(
      Date.parse(acked.recovery_code_regenerated_at),
    );
    const rows = await root
      .collection("password_recovery_audit")
      .getFullList({ filter: root.filter("user = {:id}", { id: fresh.id }) });
    // Rules read the caller's rights: the administrator sees the trail, a cashier does not.
    const seenByAdmin = await admin
      .collection("password_recovery_audit")
      .getFullList({ filter: admin.filter("user = {:id}", { id: fresh.id }) });
    expect(seenByAdmin).toHaveLength(rows.length);
    expect(await cashier.collection("password_recovery_audit").getFullList()).toHaveLength(0);
    expect(rows.map((r) => `${r.action}:${r.result}`)).toEqual(
      expect.arrayContaining([
        "generate:success",
        "regenerate:denied_step_up",
        "regenerate:success",
        "recover:success",
      ]),
    );
  });

  it("locks recovery after repeated wrong codes", async () => {
    const attempt = {
      username: "cashier2",
      recoveryCode: "AAAA-BBBB-CCCC",
      newPassword: "whatever-1",
      newPasswordConfirm: "whatever-1",
      terminal: "vitest",
    };
    for (let i = 0; i < 4; i++)
      expect((await post("/api/auth/recover", attempt)).body.error).toBe("invalid_code");
    const locked = await post("/api/auth/recover", attempt);
    expect(locked.status).toBe(429);
    expect(locked.body).toEqual({ error: "locked", retryAfterMinutes: 15 });
  });
});

describe("drawer PIN", () => {
  it("is set by the member or by whoever may edit the member, as a hash", async () => {
    const cashier = await signIn("cashier1");
    const me = cashier.authStore.record!;
    for (const pin of ["123", "123456789", "12a4", ""]) {
      const e = await failure(
        cashier.send("/api/cash-drawer/set-pin", {
          method: "POST",
          body: { pin },
        }),
      );
      expect(e.response.error, pin).toBe("invalid_pin_format");
    }
    expect(
      await cashier.send("/api/cash-drawer/set-pin", {
        method: "POST",
        body: { pin: "4321" },
      }),
    ).toEqual({
      ok: true,
    });
    const stored = await root.collection("users").getOne(me.id);
    expect(stored.pin_set_at).not.toBe("");
    expect(stored.pin_hash).toBeUndefined();
    const other = await root.collection("users").getFirstListItem('name = "cashier2"');
    const e = await failure(
      cashier.send("/api/cash-drawer/set-pin", {
        method: "POST",
        body: { pin: "1111", userId: other.id },
      }),
    );
    expect(e.status).toBe(403);
    const lead = await signIn("lead");
    await lead.send("/api/cash-drawer/set-pin", {
      method: "POST",
      body: { pin: "2222", userId: other.id },
    });
    expect((await root.collection("users").getOne(other.id)).pin_set_at).not.toBe("");
  });
});
