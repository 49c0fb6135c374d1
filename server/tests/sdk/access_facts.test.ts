// The pages' side of the access fact table that server/access/catalogue_test.cpp runs against the
// server's resolution: both read server/access/effective_facts.json, so they cannot drift apart.
import { describe, expect, it } from "vitest";
import type { RecordModel } from "pocketbase";
import facts from "../../access/effective_facts.json";
import { PREDEFINED_ROLES } from "../../../web/shell/access/catalogue";
import {
  assignmentForUser,
  effectiveFromLegacy,
  resolveEffective,
} from "../../../web/shell/access/effective";
import { toRole } from "../../../web/shell/access/rolesApi";
import { currentUserOf, useUserStore } from "../../../web/shell/access/userStore";
import { useRolesStore } from "../../../web/shell/access/rolesStore";

const roles = [...PREDEFINED_ROLES, ...facts.roles.map((r) => toRole(r as unknown as RecordModel))];

function checkAs(user: Record<string, unknown>) {
  useRolesStore.setState({
    roles,
    version: useRolesStore.getState().version + 1,
  });
  const current = currentUserOf({ id: "u1", ...user });
  useUserStore.setState({ currentUser: current });
  return (x: string) => useUserStore.getState().hasPermission(x);
}

describe("the pages resolve the shared fact table alike", () => {
  it.each(facts.cases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const has = checkAs(c.user);
    // An inactive member is refused by the server; the pages never sign one in.
    const active = (c.user as { is_active?: boolean }).is_active !== false;
    for (const x of c.has ?? []) expect(has(x), x).toBe(true);
    if (active) for (const x of c.lacks ?? []) expect(has(x), x).toBe(false);
    const u = c.user as {
      role_key?: string;
      permissions?: string[];
      permission_overrides?: Record<string, unknown>;
    };
    if (c.size !== undefined && active && !c.everything) {
      const legacy = effectiveFromLegacy(u.permissions ?? []);
      const resolved = u.role_key
        ? resolveEffective(u.role_key, roles, u.permission_overrides)
        : legacy;
      expect(new Set([...resolved.ids, ...legacy.ids]).size).toBe(c.size);
      for (const [id, scope] of Object.entries(c.scopes ?? {}))
        expect(resolved.scopes.get(id), id).toBe(scope);
    }
  });

  it.each(facts.migrations.map((m) => [m.name, m] as const))("migration: %s", (_name, m) => {
    const a = assignmentForUser({ role: m.role, permissions: m.permissions }, roles);
    expect(a.roleKey).toBe(m.roleKey);
    expect(a.overrides).toEqual(m.overrides);
  });
});
