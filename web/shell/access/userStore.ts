import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { messageOf } from "../errorMessage";
import { pb } from "../pb";
import {
  accessHas,
  assignmentForUser,
  effectiveFromLegacy,
  resolveEffective,
  type EffectiveAccess,
} from "./effective";
import { useRolesStore } from "./rolesStore";
import {
  overridesOf,
  usersApi,
  type NewStaffUser,
  type StaffUser,
  type StaffUserChanges,
} from "./usersApi";

export const TOKEN_KEY = "token";
export const TOKEN_EXPIRES_KEY = "token_expires_at";
export const SESSION_LIFETIME_MS = 86_400_000;

/** The signed-in member as the session keeps it: the staff record's identity and rights. */
export type CurrentUser = Pick<
  StaffUser,
  | "id"
  | "name"
  | "username"
  | "email"
  | "role"
  | "permissions"
  | "isActive"
  | "roleKey"
  | "overrides"
>;

export interface RecoveryNotice {
  regeneratedAt: string;
  regeneratedBy: string;
}

export interface UserState {
  users: StaffUser[];
  currentUser: CurrentUser | null;
  isLoading: boolean;
  error: string | null;
  token: string | null;
  isHydrated: boolean;
  pendingRecoveryNotice: RecoveryNotice | null;
  setHydrated: () => void;
  clearRecoveryNotice: () => void;
  syncUsers: () => Promise<void>;
  addUser: (user: NewStaffUser) => Promise<void>;
  updateUser: (id: string, changes: StaffUserChanges) => Promise<void>;
  deleteUser: (id: string) => Promise<void>;
  login: (identity: string, password: string) => Promise<boolean>;
  logout: () => void;
  hasPermission: (x: string) => boolean;
  migrateToRbac: () => Promise<number>;
}

/** Writes the session token and its page-side expiry 24 hours ahead; storage errors are ignored. */
export function storeSessionToken(token: string, now = Date.now()): void {
  try {
    localStorage.setItem(TOKEN_KEY, token);
    localStorage.setItem(TOKEN_EXPIRES_KEY, String(now + SESSION_LIFETIME_MS));
  } catch {
    // The in-memory session still holds.
  }
}

export function removeSessionToken(): void {
  try {
    localStorage.removeItem(TOKEN_KEY);
    localStorage.removeItem(TOKEN_EXPIRES_KEY);
  } catch {
    // Nothing to keep.
  }
}

export function isTokenValid(now = Date.now()): boolean {
  try {
    const token = localStorage.getItem(TOKEN_KEY);
    const expires = Number(localStorage.getItem(TOKEN_EXPIRES_KEY));
    return Boolean(token) && Number.isFinite(expires) && expires > 0 && now < expires;
  } catch {
    return false;
  }
}

function str(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function recoveryNoticeOf(record: Record<string, unknown>): RecoveryNotice | null {
  const regenerated = str(record.recovery_code_regenerated_at);
  const acknowledged = str(record.recovery_code_notice_ack_at);
  if (!regenerated) return null;
  if (acknowledged && !(Date.parse(acknowledged) < Date.parse(regenerated))) return null;
  return { regeneratedAt: regenerated, regeneratedBy: str(record.recovery_code_regenerated_by) };
}

export function currentUserOf(record: Record<string, unknown>): CurrentUser {
  const user: CurrentUser = {
    id: str(record.id),
    name: str(record.name),
    username: str(record.username) || str(record.email),
    email: str(record.email),
    role: str(record.role) || "cashier",
    permissions: Array.isArray(record.permissions) ? (record.permissions as string[]) : [],
    isActive: record.is_active !== false,
  };
  const roleKey = str(record.role_key);
  if (roleKey) user.roleKey = roleKey;
  const overrides = overridesOf(record.permission_overrides);
  if (overrides) user.overrides = overrides;
  return user;
}

function listEntry(user: StaffUser): StaffUser {
  return { ...user, role: user.role || "custom", isActive: user.isActive !== false };
}

// One entry: checks run on every render of guarded buttons, nearly always for the same user.
let accessCache: { key: string; access: EffectiveAccess } | null = null;

function accessFor(user: CurrentUser): EffectiveAccess {
  const { roles, version } = useRolesStore.getState();
  const key = [
    user.id,
    user.roleKey ?? "",
    JSON.stringify(user.overrides ?? {}),
    version,
    user.permissions.join(","),
  ].join("|");
  if (accessCache?.key === key) return accessCache.access;
  const legacy = effectiveFromLegacy(user.permissions);
  let access = legacy;
  if (user.roleKey) {
    const resolved = resolveEffective(user.roleKey, roles, user.overrides);
    access = {
      ids: new Set([...resolved.ids, ...legacy.ids]),
      scopes: resolved.scopes,
      legacyKeys: new Set([...resolved.legacyKeys, ...legacy.legacyKeys]),
    };
  }
  accessCache = { key, access };
  return access;
}

export const useUserStore = create<UserState>()(
  persist(
    (set, get) => ({
      users: [],
      currentUser: null,
      isLoading: false,
      error: null,
      token: null,
      isHydrated: false,
      pendingRecoveryNotice: null,

      setHydrated: () => set({ isHydrated: true }),
      clearRecoveryNotice: () => set({ pendingRecoveryNotice: null }),

      async syncUsers() {
        set({ isLoading: true, error: null });
        try {
          const users = await usersApi.getAll();
          set({ users: users.map(listEntry), isLoading: false });
          void useRolesStore.getState().loadRoles();
        } catch (error) {
          console.error("[UserStore] syncUsers failed:", error);
          set({ error: messageOf(error, "Sync failed"), isLoading: false });
          throw error;
        }
      },

      async addUser(user) {
        set({ isLoading: true });
        try {
          await usersApi.create({
            name: user.name,
            username: user.username,
            email: user.email,
            password: user.password ?? "",
            role: user.role,
            permissions: user.permissions,
            isActive: user.isActive,
            avatar: user.avatar,
            roleKey: user.roleKey,
            overrides: user.overrides,
          });
          await get().syncUsers();
        } catch (error) {
          console.error("[UserStore] addUser failed:", error);
          set({ error: messageOf(error, "Add failed"), isLoading: false });
          throw error;
        }
      },

      async updateUser(id, changes) {
        try {
          const { id: _ignored, ...rest } = changes;
          void _ignored;
          await usersApi.update(id, rest);
          await get().syncUsers();
        } catch (error) {
          console.error("[UserStore] updateUser failed:", error);
          set({ error: messageOf(error, "Update failed"), isLoading: false });
          throw error;
        }
      },

      async deleteUser(id) {
        try {
          await usersApi.delete(id);
          await get().syncUsers();
        } catch (error) {
          console.error("[UserStore] deleteUser failed:", error);
          set({ error: messageOf(error, "Delete failed"), isLoading: false });
          throw error;
        }
      },

      async login(identity, password) {
        set({ isLoading: true, error: null });
        try {
          const auth = await pb
            .collection("users")
            .authWithPassword(identity, password, { requestKey: null });
          const record = auth.record as unknown as Record<string, unknown>;
          storeSessionToken(auth.token);
          // The SDK sends the stored token itself; the general client takes it from the same store.
          set({
            currentUser: currentUserOf(record),
            token: auth.token,
            isLoading: false,
            error: null,
            pendingRecoveryNotice: recoveryNoticeOf(record),
          });
          void useRolesStore.getState().loadRoles();
          return true;
        } catch (error) {
          console.error("[UserStore] login failed:", error);
          set({
            error: messageOf(error, "Login failed"),
            currentUser: null,
            token: null,
            isLoading: false,
          });
          return false;
        }
      },

      logout() {
        removeSessionToken();
        try {
          pb.authStore.clear();
        } catch (error) {
          console.warn("[UserStore] Backend logout call failed (non-fatal):", error);
        }
        set({ currentUser: null, token: null });
      },

      hasPermission(x) {
        const user = get().currentUser;
        if (!user) return false;
        if (user.role === "admin") return true;
        return accessHas(accessFor(user), x);
      },

      async migrateToRbac() {
        await useRolesStore.getState().loadRoles(true);
        const { roles } = useRolesStore.getState();
        let moved = 0;
        for (const user of get().users) {
          if (user.roleKey) continue;
          const { roleKey, overrides } = assignmentForUser(user, roles);
          try {
            await usersApi.updateRbac(user.id, roleKey, overrides);
            moved += 1;
          } catch (error) {
            console.warn("[UserStore] RBAC backfill failed for", user.name, error);
          }
        }
        await get().syncUsers();
        return moved;
      },
    }),
    {
      name: "user-storage",
      storage: createJSONStorage(() => localStorage),
      partialize: (state) => ({ currentUser: state.currentUser, users: state.users }),
      onRehydrateStorage: () => (state) => state?.setHydrated(),
    },
  ),
);
