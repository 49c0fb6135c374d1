import { create } from "zustand";
import { PREDEFINED_ROLES, type Role } from "./catalogue";
import { rolesApi } from "./rolesApi";

export interface RolesState {
  roles: Role[];
  loaded: boolean;
  loading: boolean;
  /** Rises on every load; the access cache keys on it. */
  version: number;
  loadRoles: (force?: boolean) => Promise<void>;
  getRole: (id: string) => Role | undefined;
}

export const useRolesStore = create<RolesState>()((set, get) => ({
  roles: [...PREDEFINED_ROLES],
  loaded: false,
  loading: false,
  version: 0,
  async loadRoles(force = false) {
    const { loading, loaded } = get();
    if (loading || (loaded && !force)) return;
    set({ loading: true });
    try {
      const roles = await rolesApi.getAll();
      set({
        roles: roles.length ? roles : [...PREDEFINED_ROLES],
        loaded: true,
        version: get().version + 1,
      });
    } catch (error) {
      console.warn("[rolesStore] loadRoles failed — keeping predefined roles:", error);
      set({ roles: [...PREDEFINED_ROLES], loaded: true, version: get().version + 1 });
    } finally {
      set({ loading: false });
    }
  },
  getRole(id) {
    return get().roles.find((r) => r.id === id);
  },
}));
