import catalogueData from "./permissionCatalogue.json";

// The data server reads the same JSON file at build time, so pages and server never disagree.

export type Scope = "own" | "branch" | "all";
export const SCOPE_RANK: Readonly<Record<Scope, number>> = { own: 0, branch: 1, all: 2 };

export interface Permission {
  id: string;
  module: string;
  resource?: string;
  action: string;
  label: string;
  legacy?: string;
  sensitive?: boolean;
  dependsOn?: string[];
  scopes?: Scope[];
}

export interface Module {
  id: string;
  label: string;
}

export interface Role {
  id: string;
  name: string;
  description?: string;
  system: boolean;
  inherits?: string[];
  defaultScope?: Scope;
  grants: string[];
  scopes?: Record<string, Scope>;
}

export interface LegacyGroup {
  label: string;
  keys: { key: string; label: string }[];
}

interface CatalogueFile {
  modules: Module[];
  permissions: Permission[];
  extraLegacyIds: Record<string, string>;
  legacyGroups: LegacyGroup[];
  predefinedRoles: Role[];
}

const data = catalogueData as CatalogueFile;

export const MODULES: readonly Module[] = data.modules;
export const PERMISSIONS: readonly Permission[] = data.permissions;
export const allPermissionIds: readonly string[] = PERMISSIONS.map((p) => p.id);
export const PERMISSIONS_GROUPS: readonly LegacyGroup[] = data.legacyGroups;
export const PREDEFINED_ROLES: readonly Role[] = data.predefinedRoles;

const byId = new Map(PERMISSIONS.map((p) => [p.id, p]));

export function getPermission(id: string): Permission | undefined {
  return byId.get(id);
}

export function permissionsByModule(moduleId: string): Permission[] {
  return PERMISSIONS.filter((p) => p.module === moduleId);
}

/** Legacy key → catalogue id, one-to-one. */
export const LEGACY_PERMISSION_IDS: Readonly<Record<string, string>> = Object.freeze({
  ...Object.fromEntries(PERMISSIONS.filter((p) => p.legacy).map((p) => [p.legacy as string, p.id])),
  ...data.extraLegacyIds,
});

/** Catalogue id → legacy key. */
export const PERMISSION_LEGACY_KEYS: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(Object.entries(LEGACY_PERMISSION_IDS).map(([key, id]) => [id, key])),
);

export function legacyIdFor(key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(LEGACY_PERMISSION_IDS, key)
    ? LEGACY_PERMISSION_IDS[key]
    : undefined;
}

export function legacyKeyFor(id: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(PERMISSION_LEGACY_KEYS, id)
    ? PERMISSION_LEGACY_KEYS[id]
    : undefined;
}

export function cloneRole(source: Role, id: string, name: string): Role {
  const copy: Role = {
    id,
    name,
    description: source.description,
    defaultScope: source.defaultScope,
    grants: [...source.grants],
    system: false,
  };
  if (source.inherits) copy.inherits = [...source.inherits];
  if (source.scopes) copy.scopes = { ...source.scopes };
  return copy;
}
