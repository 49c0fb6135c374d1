import type { RecordModel } from "pocketbase";
import { pb } from "../pb";
import { PREDEFINED_ROLES, type Role, type Scope } from "./catalogue";

const ROLES = "roles";

/** A JSON list field read leniently: JSON text is parsed, nested lists flattened, only non-empty texts kept. */
export function lenientList(value: unknown): string[] {
  if (typeof value === "string") {
    if (value.trim() === "") return [];
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  if (!Array.isArray(value)) return [];
  return (value.flat(Infinity) as unknown[]).filter(
    (x): x is string => typeof x === "string" && x !== "",
  );
}

function objectWithKeys(value: unknown): Record<string, Scope> | undefined {
  if (!value || typeof value !== "object" || Array.isArray(value)) return undefined;
  return Object.keys(value).length > 0 ? (value as Record<string, Scope>) : undefined;
}

export function toRole(record: RecordModel): Role {
  const key = String(record.key ?? "");
  const role: Role = {
    id: key,
    name: typeof record.name === "string" && record.name ? record.name : key,
    grants: lenientList(record.grants),
    system: Boolean(record.system),
  };
  if (typeof record.description === "string" && record.description)
    role.description = record.description;
  const inherits = lenientList(record.inherits);
  if (inherits.length) role.inherits = inherits;
  if (typeof record.default_scope === "string" && record.default_scope)
    role.defaultScope = record.default_scope as Scope;
  const scopes = objectWithKeys(record.scopes);
  if (scopes) role.scopes = scopes;
  return role;
}

export function fromRole(role: Partial<Role>): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if ("id" in role) body.key = role.id;
  if ("name" in role) body.name = role.name;
  if ("description" in role) body.description = role.description ?? "";
  if ("inherits" in role) body.inherits = role.inherits ?? [];
  if ("grants" in role) body.grants = role.grants ?? [];
  if ("defaultScope" in role) body.default_scope = role.defaultScope;
  if ("scopes" in role) body.scopes = role.scopes ?? {};
  if ("system" in role) body.system = role.system;
  return body;
}

async function recordFor(key: string): Promise<RecordModel> {
  return pb
    .collection(ROLES)
    .getFirstListItem(pb.filter("key = {:key}", { key }), { requestKey: null });
}

export const rolesApi = {
  /** Never fails: without readable roles the pages work with the predefined ones. */
  async getAll(): Promise<Role[]> {
    try {
      const records = await pb.collection(ROLES).getFullList({ sort: "name", requestKey: null });
      return records.length ? records.map(toRole) : [...PREDEFINED_ROLES];
    } catch (error) {
      if ((error as { status?: number })?.status !== 404)
        console.warn("[rolesApi] getAll failed — using predefined roles:", error);
      return [...PREDEFINED_ROLES];
    }
  },

  async create(role: Role): Promise<Role> {
    return toRole(await pb.collection(ROLES).create(fromRole(role)));
  },

  async update(key: string, role: Partial<Role>): Promise<Role> {
    const record = await recordFor(key);
    return toRole(await pb.collection(ROLES).update(record.id, fromRole(role)));
  },

  async remove(key: string): Promise<void> {
    const record = await recordFor(key);
    await pb.collection(ROLES).delete(record.id);
  },
};
