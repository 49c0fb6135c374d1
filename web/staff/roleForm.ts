// The roles dialog's rules: ids made from names, clones, and the three accesses the role form
// works with (inherited from the parents, the role's explicit grants, the working result).
import { allPermissionIds, cloneRole, type Role, type Scope } from "../shell/access/catalogue";
import {
  resolveEffective,
  togglePermission,
  type EffectiveAccess,
} from "../shell/access/effective";

// Ids no real role uses: the form resolves its drafts under them.
const DRAFT_ID = "\u0000draft";
const PARENTS_ID = "\u0000parents";

export const MIN_ROLE_NAME_LENGTH = 2;

export function slugRoleId(name: string): string {
  const slug = name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "_")
    .replace(/^_+|_+$/g, "");
  return slug || "role";
}

/** A new role's id: the name's slug, with "_2", "_3" ... when a loaded role already has it. */
export function newRoleId(name: string, roles: readonly Pick<Role, "id">[]): string {
  const base = slugRoleId(name);
  const taken = new Set(roles.map((r) => r.id));
  if (!taken.has(base)) return base;
  let n = 2;
  while (taken.has(`${base}_${n}`)) n += 1;
  return `${base}_${n}`;
}

/** A clone to be saved as a new role: no id yet, the name followed by the copy suffix. */
export function cloneForForm(source: Role, copySuffix: string): Role {
  return cloneRole(source, "", `${source.name} ${copySuffix}`);
}

export function newRoleDraft(name: string): Role {
  return { id: "", name, grants: [], defaultScope: "all", system: false };
}

function othersThan(roles: readonly Role[], editedId: string): Role[] {
  return editedId ? roles.filter((r) => r.id !== editedId) : [...roles];
}

/** What the chosen parents yield, over the loaded roles less the one being edited. */
export function inheritedAccess(
  parents: readonly string[],
  roles: readonly Role[],
  editedId: string,
): EffectiveAccess {
  const draft: Role = {
    id: PARENTS_ID,
    name: "",
    inherits: [...parents],
    grants: [],
    system: false,
  };
  return resolveEffective(PARENTS_ID, [...othersThan(roles, editedId), draft]);
}

function inCatalogueOrder(ids: Iterable<string>): string[] {
  const held = new Set(ids);
  return allPermissionIds.filter((id) => held.has(id));
}

/**
 * The role's own grants as plain ids: its resolution less what its parents yield, so stored
 * patterns ("cash.*") and dependencies become the ids they stand for.
 */
export function explicitGrantsOf(role: Role, roles: readonly Role[]): string[] {
  const others = othersThan(roles, role.id);
  const own = resolveEffective(DRAFT_ID, [...others, { ...role, id: DRAFT_ID }]);
  const parents = inheritedAccess(role.inherits ?? [], roles, role.id);
  return inCatalogueOrder([...own.ids].filter((id) => !parents.ids.has(id)));
}

export interface RoleDraft {
  source: Role;
  name: string;
  description: string;
  parents: string[];
  grants: string[];
  scopes: Record<string, Scope>;
}

export function draftOf(role: Role, roles: readonly Role[]): RoleDraft {
  return {
    source: role,
    name: role.name,
    description: role.description ?? "",
    parents: [...(role.inherits ?? [])],
    grants: explicitGrantsOf(role, roles),
    scopes: { ...(role.scopes ?? {}) },
  };
}

function draftRole(draft: RoleDraft, id: string): Role {
  const role: Role = {
    id,
    name: draft.name.trim(),
    description: draft.description,
    inherits: [...draft.parents],
    grants: [...draft.grants],
    scopes: { ...draft.scopes },
    system: false,
  };
  if (draft.source.defaultScope) role.defaultScope = draft.source.defaultScope;
  return role;
}

export function workingAccess(draft: RoleDraft, roles: readonly Role[]): EffectiveAccess {
  return resolveEffective(DRAFT_ID, [
    ...othersThan(roles, draft.source.id),
    draftRole(draft, DRAFT_ID),
  ]);
}

/** Switching one permission: on brings the dependencies the parents lack, off removes it alone. */
export function toggleDraftGrant(
  draft: RoleDraft,
  id: string,
  inherited: EffectiveAccess,
): string[] {
  return togglePermission(id, inherited, { grant: draft.grants }).grant ?? [];
}

/** The record to save: an edited role keeps its id, a new one gets one made from its name. */
export function roleToSave(draft: RoleDraft, roles: readonly Role[]): Role {
  const id = draft.source.id || newRoleId(draft.name, roles);
  return draftRole(draft, id);
}
