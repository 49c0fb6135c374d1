import type { RecordModel } from "pocketbase";
import { pb } from "../pb";
import type { Overrides } from "./effective";
import { LOGIN_SUFFIX } from "./loginIdentity";

const USERS = "users";

export interface StaffUser {
  id: string;
  name: string;
  username: string;
  email: string;
  role: string;
  permissions: string[];
  isActive: boolean;
  avatar?: string;
  createdAt?: string;
  updatedAt?: string;
  roleKey?: string;
  overrides?: Overrides;
  recoveryCodeSetAt?: string;
  recoveryCodeRegeneratedAt?: string;
  recoveryCodeRegeneratedBy?: string;
  recoveryCodeNoticeAckAt?: string;
  hasPin: boolean;
}

export interface NewStaffUser {
  name: string;
  username?: string;
  email?: string;
  password: string;
  role: string;
  permissions?: string[];
  isActive?: boolean;
  avatar?: File | string | null;
  roleKey?: string;
  overrides?: Overrides | null;
}

export type StaffUserChanges = Partial<Omit<NewStaffUser, "avatar">> & {
  id?: string;
  avatar?: File | string | null;
  recoveryCodeSetAt?: unknown;
  recoveryCodeRegeneratedAt?: unknown;
  recoveryCodeRegeneratedBy?: unknown;
  recoveryCodeNoticeAckAt?: unknown;
};

function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

export function overridesOf(value: unknown): Overrides | undefined {
  if (!value || typeof value !== "object" || Array.isArray(value)) return undefined;
  return Object.keys(value).length > 0 ? (value as Overrides) : undefined;
}

export function toStaffUser(record: RecordModel): StaffUser {
  const email = text(record.email) ?? "";
  return {
    id: record.id,
    name: text(record.name) ?? "Unknown",
    username: email,
    email,
    role: typeof record.role === "string" ? record.role : "",
    permissions: Array.isArray(record.permissions) ? (record.permissions as string[]) : [],
    isActive: record.is_active !== false,
    avatar: text(record.avatar),
    createdAt: text(record.created),
    updatedAt: text(record.updated),
    roleKey: text(record.role_key),
    overrides: overridesOf(record.permission_overrides),
    recoveryCodeSetAt: text(record.recovery_code_set_at),
    recoveryCodeRegeneratedAt: text(record.recovery_code_regenerated_at),
    recoveryCodeRegeneratedBy: text(record.recovery_code_regenerated_by),
    recoveryCodeNoticeAckAt: text(record.recovery_code_notice_ack_at),
    hasPin: Boolean(text(record.pin_set_at)),
  };
}

function identityOf(name: string): string {
  return `${name}${LOGIN_SUFFIX}`;
}

function errorDetail(error: unknown): unknown {
  const e = error as { response?: unknown; data?: unknown; message?: unknown };
  return e?.response ?? e?.data ?? e?.message ?? error;
}

const UPDATE_SKIPPED = new Set([
  "isActive",
  "password",
  "id",
  "roleKey",
  "overrides",
  "recoveryCodeSetAt",
  "recoveryCodeRegeneratedAt",
  "recoveryCodeRegeneratedBy",
  "recoveryCodeNoticeAckAt",
]);

export const usersApi = {
  async getAll(): Promise<StaffUser[]> {
    const records = await pb.collection(USERS).getFullList({ sort: "name", requestKey: null });
    return records.map(toStaffUser);
  },

  async getById(id: string): Promise<StaffUser> {
    return toStaffUser(await pb.collection(USERS).getOne(id, { requestKey: null }));
  },

  async create(user: NewStaffUser): Promise<StaffUser> {
    const { password, roleKey, overrides, isActive, ...rest } = user;
    const body: Record<string, unknown> = {
      ...rest,
      email: identityOf(user.name),
      is_active: isActive ?? true,
      password: password.trim(),
      passwordConfirm: password.trim(),
    };
    if (roleKey !== undefined) body.role_key = roleKey;
    if (overrides !== undefined) body.permission_overrides = overrides ?? {};
    return toStaffUser(await pb.collection(USERS).create(body));
  },

  async update(id: string, changes: StaffUserChanges): Promise<StaffUser> {
    const body: Record<string, unknown> = {};
    for (const [key, value] of Object.entries(changes))
      if (!UPDATE_SKIPPED.has(key)) body[key] = value;
    if (typeof changes.name === "string") body.email = identityOf(changes.name);
    if (changes.isActive !== undefined) body.is_active = changes.isActive;
    if (changes.roleKey !== undefined) body.role_key = changes.roleKey;
    if (changes.overrides !== undefined) body.permission_overrides = changes.overrides ?? {};
    const password = typeof changes.password === "string" ? changes.password.trim() : "";
    if (password) {
      body.password = password;
      body.passwordConfirm = password;
    }
    try {
      return toStaffUser(await pb.collection(USERS).update(id, body));
    } catch (error) {
      console.error("[usersApi.update] Error detail:", errorDetail(error));
      throw error;
    }
  },

  async delete(id: string): Promise<void> {
    await pb.collection(USERS).delete(id);
  },

  async updatePermissions(id: string, permissions: string[]): Promise<StaffUser> {
    return toStaffUser(await pb.collection(USERS).update(id, { permissions }));
  },

  async updateRbac(
    id: string,
    roleKey: string,
    overrides: Overrides | null | undefined,
  ): Promise<StaffUser> {
    return toStaffUser(
      await pb
        .collection(USERS)
        .update(id, { role_key: roleKey, permission_overrides: overrides ?? {} }),
    );
  },

  async toggleActive(id: string): Promise<StaffUser> {
    const current = await pb.collection(USERS).getOne(id, { requestKey: null });
    return toStaffUser(
      await pb.collection(USERS).update(id, { is_active: current.is_active === false }),
    );
  },
};
