import {
  allPermissionIds,
  getPermission,
  legacyIdFor,
  legacyKeyFor,
  MODULES,
  permissionsByModule,
  SCOPE_RANK,
  type Role,
  type Scope,
} from "./catalogue";

export interface EffectiveAccess {
  ids: Set<string>;
  scopes: Map<string, Scope>;
  legacyKeys: Set<string>;
}

export interface Overrides {
  grant?: string[];
  revoke?: string[];
  scopes?: Record<string, Scope>;
}

export interface AccessSubject {
  id?: string;
  role?: string;
  roleKey?: string;
  overrides?: Overrides;
  permissions?: string[];
}

function wider(held: Scope | undefined, next: Scope): Scope {
  if (held === undefined) return next;
  return (SCOPE_RANK[next] ?? -1) > (SCOPE_RANK[held] ?? -1) ? next : held;
}

function expandGrant(entry: unknown): string[] {
  if (typeof entry !== "string") return [];
  if (entry === "*") return [...allPermissionIds];
  if (entry.endsWith(".*")) {
    const prefix = entry.slice(0, -1);
    return allPermissionIds.filter((id) => id.startsWith(prefix));
  }
  return getPermission(entry) ? [entry] : [];
}

interface RolePart {
  ids: Set<string>;
  scopes: Map<string, Scope>;
}

function resolveRole(id: string, index: Map<string, Role>, visited: Set<string>): RolePart {
  const part: RolePart = { ids: new Set(), scopes: new Map() };
  const role = index.get(id);
  if (!role || visited.has(id)) return part;
  visited.add(id);
  for (const parent of role.inherits ?? []) {
    const inherited = resolveRole(parent, index, visited);
    for (const pid of inherited.ids) part.ids.add(pid);
    for (const [pid, scope] of inherited.scopes)
      part.scopes.set(pid, wider(part.scopes.get(pid), scope));
  }
  if (Array.isArray(role.grants)) {
    for (const entry of role.grants) for (const pid of expandGrant(entry)) part.ids.add(pid);
  }
  for (const pid of part.ids) {
    const accepted = getPermission(pid)?.scopes;
    if (!accepted || accepted.length === 0) continue;
    const wanted = role.scopes?.[pid] ?? role.defaultScope ?? "own";
    const scope = accepted.includes(wanted) ? wanted : accepted[accepted.length - 1];
    part.scopes.set(pid, wider(part.scopes.get(pid), scope));
  }
  return part;
}

function withLegacyKeys(ids: Set<string>, scopes: Map<string, Scope>): EffectiveAccess {
  const legacyKeys = new Set<string>();
  for (const id of ids) {
    const key = legacyKeyFor(id);
    if (key) legacyKeys.add(key);
  }
  return { ids, scopes, legacyKeys };
}

export function resolveEffective(
  roleId: string | undefined | null,
  roles: readonly Role[],
  overrides?: Overrides | null,
): EffectiveAccess {
  const index = new Map(roles.map((r) => [r.id, r]));
  const part: RolePart = roleId
    ? resolveRole(roleId, index, new Set())
    : { ids: new Set(), scopes: new Map() };
  const ids = new Set(part.ids);
  const scopes = new Map(part.scopes);
  const revoke = new Set(overrides?.revoke ?? []);
  for (const id of overrides?.grant ?? []) if (getPermission(id)) ids.add(id);
  for (const id of revoke) {
    ids.delete(id);
    scopes.delete(id);
  }
  for (const [id, scope] of Object.entries(overrides?.scopes ?? {})) {
    if (ids.has(id) && getPermission(id)?.scopes) scopes.set(id, scope);
  }
  let added = true;
  while (added) {
    added = false;
    for (const id of [...ids]) {
      for (const dep of getPermission(id)?.dependsOn ?? []) {
        if (!ids.has(dep) && !revoke.has(dep)) {
          ids.add(dep);
          added = true;
        }
      }
    }
  }
  return withLegacyKeys(ids, scopes);
}

export function effectiveFromLegacy(list: readonly string[] | undefined | null): EffectiveAccess {
  const ids = new Set<string>();
  const legacyKeys = new Set<string>();
  for (const entry of list ?? []) {
    legacyKeys.add(entry);
    const id = legacyIdFor(entry);
    if (id) ids.add(id);
  }
  return { ids, scopes: new Map(), legacyKeys };
}

export function accessHas(access: EffectiveAccess, x: string): boolean {
  if (access.ids.has(x) || access.legacyKeys.has(x)) return true;
  const id = legacyIdFor(x);
  if (id && access.ids.has(id)) return true;
  const key = getPermission(x) ? legacyKeyFor(x) : undefined;
  return key !== undefined && access.legacyKeys.has(key);
}

export interface SummaryRow {
  id: string;
  label: string;
  granted: boolean;
  sensitive: boolean;
  scope?: Scope;
}

export interface ModuleSummary {
  module: string;
  label: string;
  granted: number;
  total: number;
  rows: SummaryRow[];
}

export function effectiveSummary(access: EffectiveAccess): ModuleSummary[] {
  const out: ModuleSummary[] = [];
  for (const mod of MODULES) {
    const rows = permissionsByModule(mod.id).map((p) => ({
      id: p.id,
      label: p.label,
      granted: access.ids.has(p.id),
      sensitive: Boolean(p.sensitive),
      scope: access.scopes.get(p.id),
    }));
    if (rows.length === 0) continue;
    out.push({
      module: mod.id,
      label: mod.label,
      granted: rows.filter((r) => r.granted).length,
      total: rows.length,
      rows,
    });
  }
  return out;
}

function countsAsGranted(
  id: string,
  roleAccess: EffectiveAccess,
  grant: string[],
  revoke: string[],
): boolean {
  return grant.includes(id) || (roleAccess.ids.has(id) && !revoke.includes(id));
}

function packOverrides(grant: string[], revoke: string[], scopes: Overrides["scopes"]): Overrides {
  const out: Overrides = {};
  if (grant.length) out.grant = grant;
  if (revoke.length) out.revoke = revoke;
  if (scopes && Object.keys(scopes).length) out.scopes = scopes;
  return out;
}

export function togglePermission(
  id: string,
  roleAccess: EffectiveAccess,
  overrides: Overrides | null | undefined,
): Overrides {
  let grant = [...(overrides?.grant ?? [])];
  let revoke = [...(overrides?.revoke ?? [])];
  const switchOn = (pid: string) => {
    revoke = revoke.filter((x) => x !== pid);
    if (!roleAccess.ids.has(pid) && !grant.includes(pid)) grant.push(pid);
  };
  if (countsAsGranted(id, roleAccess, grant, revoke)) {
    grant = grant.filter((x) => x !== id);
    if (roleAccess.ids.has(id) && !revoke.includes(id)) revoke.push(id);
  } else {
    switchOn(id);
    const queue = [...(getPermission(id)?.dependsOn ?? [])];
    while (queue.length) {
      const dep = queue.shift() as string;
      if (countsAsGranted(dep, roleAccess, grant, revoke)) continue;
      switchOn(dep);
      queue.push(...(getPermission(dep)?.dependsOn ?? []));
    }
  }
  return packOverrides(grant, revoke, overrides?.scopes);
}

export function setPermissions(
  ids: readonly string[],
  on: boolean,
  roleAccess: EffectiveAccess,
  overrides: Overrides | null | undefined,
): Overrides {
  let current: Overrides = overrides ?? {};
  for (const id of ids) {
    const granted = countsAsGranted(id, roleAccess, current.grant ?? [], current.revoke ?? []);
    if (granted !== on) current = togglePermission(id, roleAccess, current);
  }
  return current;
}

export function setScope(
  id: string,
  scope: Scope,
  overrides: Overrides | null | undefined,
): Overrides {
  return { ...(overrides ?? {}), scopes: { ...(overrides?.scopes ?? {}), [id]: scope } };
}

export function baseRoleKeyForLegacyRole(role: string | undefined | null): string {
  return role === "admin" || role === "manager" || role === "cashier" || role === "waiter"
    ? role
    : "";
}

export function deriveOverrides(
  list: readonly string[],
  roleKey: string,
  roles: readonly Role[],
): Overrides {
  const roleKeys = roleKey ? resolveEffective(roleKey, roles).legacyKeys : new Set<string>();
  const held = new Set(list);
  const grant: string[] = [];
  for (const entry of list) {
    const id = legacyIdFor(entry);
    if (id && !roleKeys.has(entry) && !grant.includes(id)) grant.push(id);
  }
  const revoke: string[] = [];
  for (const key of roleKeys) if (!held.has(key)) revoke.push(legacyIdFor(key) as string);
  return packOverrides(grant, revoke, undefined);
}

export function assignmentForUser(
  user: { role?: string; permissions?: string[] },
  roles: readonly Role[],
): { roleKey: string; overrides: Overrides } {
  if (user.role === "admin") return { roleKey: "admin", overrides: {} };
  const roleKey = baseRoleKeyForLegacyRole(user.role);
  return { roleKey, overrides: deriveOverrides(user.permissions ?? [], roleKey, roles) };
}
