import * as Dialog from "@radix-ui/react-dialog";
import { ArrowLeft, Copy, Lock, Pencil, Plus, Trash2, X } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { MODULES, permissionsByModule, type Role } from "../shell/access/catalogue";
import { resolveEffective } from "../shell/access/effective";
import { rolesApi } from "../shell/access/rolesApi";
import { useRolesStore } from "../shell/access/rolesStore";
import { useTranslation } from "../shell/i18n";
import { notify } from "./notify";
import { matchesQuery, moduleLabel, PermissionRow } from "./RoleAccessEditor";
import {
  cloneForForm,
  draftOf,
  inheritedAccess,
  MIN_ROLE_NAME_LENGTH,
  newRoleDraft,
  roleToSave,
  toggleDraftGrant,
  workingAccess,
  type RoleDraft,
} from "./roleForm";

function failureMessage(error: unknown): string {
  const e = error as { response?: { message?: unknown }; message?: unknown };
  const m = e?.response?.message ?? e?.message;
  return typeof m === "string" ? m : String(error);
}

function RoleForm({
  initial,
  isNew,
  roles,
  onDone,
  onCancel,
}: {
  initial: Role;
  isNew: boolean;
  roles: readonly Role[];
  onDone: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<RoleDraft>(() => draftOf(initial, roles));
  const [query, setQuery] = useState("");
  const [saving, setSaving] = useState(false);
  const editedId = initial.id;
  const inherited = useMemo(
    () => inheritedAccess(draft.parents, roles, editedId),
    [draft.parents, roles, editedId],
  );
  const working = useMemo(() => workingAccess(draft, roles), [draft, roles]);
  const parentsOffered = roles.filter((r) => !editedId || r.id !== editedId);

  const save = async () => {
    if (draft.name.trim().length < MIN_ROLE_NAME_LENGTH) {
      notify({ title: t("rbac.enter_name", "Enter a role name"), destructive: true });
      return;
    }
    setSaving(true);
    try {
      const record = roleToSave(
        isNew ? { ...draft, source: { ...draft.source, id: "" } } : draft,
        roles,
      );
      if (isNew) await rolesApi.create(record);
      else await rolesApi.update(record.id, record);
      await useRolesStore.getState().loadRoles(true);
      notify({
        title: isNew
          ? t("rbac.role_created", "Role created")
          : t("rbac.role_updated", "Role updated"),
      });
      onDone();
    } catch (error) {
      notify({
        title: t("rbac.save_failed", "Save failed"),
        description: failureMessage(error),
        destructive: true,
      });
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="stf-role-form" data-testid="role-form">
      <label className="stf-field">
        <span>{t("rbac.role_name", "Role name")}</span>
        <input
          className="stf-input"
          value={draft.name}
          onChange={(e) => setDraft({ ...draft, name: e.target.value })}
        />
      </label>
      <label className="stf-field">
        <span>{t("rbac.description", "Description")}</span>
        <input
          className="stf-input"
          value={draft.description}
          onChange={(e) => setDraft({ ...draft, description: e.target.value })}
        />
      </label>
      <div className="stf-field">
        <span>{t("rbac.inherits_from", "Inherits from")}</span>
        <div className="stf-chips">
          {parentsOffered.map((r) => {
            const chosen = draft.parents.includes(r.id);
            return (
              <button
                key={r.id}
                type="button"
                aria-pressed={chosen}
                className={chosen ? "stf-chip stf-chip-on" : "stf-chip"}
                onClick={() =>
                  setDraft({
                    ...draft,
                    parents: chosen
                      ? draft.parents.filter((p) => p !== r.id)
                      : [...draft.parents, r.id],
                  })
                }
              >
                {r.name}
              </button>
            );
          })}
        </div>
      </div>
      <div className="stf-module-head">
        <strong>{t("rbac.permissions", "Permissions")}</strong>
        <span className="stf-muted" data-testid="granted-count">
          {t("rbac.granted_count", "{{count}} granted", { count: working.ids.size })}
        </span>
      </div>
      <input
        className="stf-input"
        placeholder={t("rbac.search", "Search…")}
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      <div className="stf-perm-list">
        {MODULES.map((mod) => {
          const kept = permissionsByModule(mod.id).filter((p) => matchesQuery(t, p, query));
          if (kept.length === 0) return null;
          return (
            <section key={mod.id} className="stf-module">
              <div className="stf-module-head">
                <strong>{moduleLabel(t, mod.id, mod.label)}</strong>
              </div>
              {kept.map((p) => {
                const locked = inherited.ids.has(p.id);
                return (
                  <PermissionRow
                    key={p.id}
                    permission={p}
                    on={working.ids.has(p.id)}
                    disabled={locked}
                    badge={
                      locked ? (
                        <>
                          <Lock size={12} aria-hidden="true" />
                          <em className="stf-badge">{t("rbac.inherited", "inherited")}</em>
                        </>
                      ) : null
                    }
                    scope={working.scopes.get(p.id)}
                    onToggle={() =>
                      setDraft({ ...draft, grants: toggleDraftGrant(draft, p.id, inherited) })
                    }
                    onScope={(scope) =>
                      setDraft({ ...draft, scopes: { ...draft.scopes, [p.id]: scope } })
                    }
                  />
                );
              })}
            </section>
          );
        })}
      </div>
      <div className="stf-footer">
        <button type="button" className="stf-secondary" onClick={onCancel}>
          {t("rbac.cancel", "Cancel")}
        </button>
        <button type="button" className="stf-primary" disabled={saving} onClick={() => void save()}>
          {saving ? <span className="stf-spinner" aria-hidden="true" /> : null}
          {t("rbac.save_role", "Save Role")}
        </button>
      </div>
    </div>
  );
}

type View = { kind: "list" } | { kind: "form"; role: Role; isNew: boolean; key: number };

/** The staff screen's editor of roles. */
export function RolesManagerDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const roles = useRolesStore((s) => s.roles);
  const [view, setView] = useState<View>({ kind: "list" });

  useEffect(() => {
    if (!open) return;
    setView({ kind: "list" });
    void useRolesStore.getState().loadRoles(true);
  }, [open]);

  const openForm = (role: Role, isNew: boolean) =>
    setView({ kind: "form", role, isNew, key: Date.now() });

  const remove = async (role: Role) => {
    try {
      await rolesApi.remove(role.id);
      await useRolesStore.getState().loadRoles(true);
      notify({ title: t("rbac.role_deleted", "Role deleted") });
    } catch (error) {
      notify({
        title: t("rbac.delete_failed", "Delete failed"),
        description: failureMessage(error),
        destructive: true,
      });
    }
  };

  const title =
    view.kind === "list"
      ? t("rbac.roles", "Roles")
      : view.isNew
        ? t("rbac.new_role", "New Role")
        : t("rbac.edit_role", "Edit Role");

  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="stf-overlay" />
        <Dialog.Content className="stf-dialog stf-dialog-wide" data-testid="roles-dialog">
          <div className="stf-dialog-head">
            {view.kind === "form" ? (
              <button
                type="button"
                className="stf-icon-button"
                aria-label={t("common.back", "Back")}
                onClick={() => setView({ kind: "list" })}
              >
                <ArrowLeft size={18} aria-hidden="true" />
              </button>
            ) : null}
            <div className="stf-grow">
              <Dialog.Title className="stf-dialog-title">{title}</Dialog.Title>
              <Dialog.Description className="stf-muted">
                {t("rbac.roles_desc", "Roles apply to every staff member assigned to them.")}
              </Dialog.Description>
            </div>
            <Dialog.Close className="stf-icon-button" aria-label={t("common.close", "Close")}>
              <X size={18} aria-hidden="true" />
            </Dialog.Close>
          </div>
          {view.kind === "list" ? (
            <div className="stf-role-list">
              <button
                type="button"
                className="stf-primary"
                onClick={() => openForm(newRoleDraft(t("rbac.new_role", "New Role")), true)}
              >
                <Plus size={16} aria-hidden="true" /> {t("rbac.new_role", "New Role")}
              </button>
              {roles.map((role) => {
                const size = resolveEffective(role.id, roles).ids.size;
                return (
                  <div key={role.id} className="stf-role-row" data-role={role.id}>
                    <span className="stf-initial">{role.name.charAt(0).toUpperCase()}</span>
                    <div className="stf-grow">
                      <div>
                        <strong>{role.name}</strong>
                        {role.system ? (
                          <em className="stf-badge">{t("rbac.system", "system")}</em>
                        ) : null}
                      </div>
                      <small className="stf-muted">
                        {role.description ||
                          t("rbac.permissions_count", "{{count}} permissions", { count: size })}
                      </small>
                    </div>
                    <span className="stf-chip">
                      {t("rbac.perms_short", "{{count}} perms", { count: size })}
                    </span>
                    <button
                      type="button"
                      className="stf-icon-button"
                      title={t("rbac.clone", "Clone")}
                      aria-label={`${t("rbac.clone", "Clone")} ${role.name}`}
                      onClick={() =>
                        openForm(cloneForForm(role, t("rbac.copy_suffix", "(Copy)")), true)
                      }
                    >
                      <Copy size={16} aria-hidden="true" />
                    </button>
                    {role.system ? null : (
                      <>
                        <button
                          type="button"
                          className="stf-icon-button"
                          title={t("rbac.edit", "Edit")}
                          aria-label={`${t("rbac.edit", "Edit")} ${role.name}`}
                          onClick={() => openForm(role, false)}
                        >
                          <Pencil size={16} aria-hidden="true" />
                        </button>
                        <button
                          type="button"
                          className="stf-icon-button stf-danger"
                          title={t("rbac.delete", "Delete")}
                          aria-label={`${t("rbac.delete", "Delete")} ${role.name}`}
                          onClick={() => void remove(role)}
                        >
                          <Trash2 size={16} aria-hidden="true" />
                        </button>
                      </>
                    )}
                  </div>
                );
              })}
            </div>
          ) : (
            <RoleForm
              key={view.key}
              initial={view.role}
              isNew={view.isNew}
              roles={roles}
              onDone={() => setView({ kind: "list" })}
              onCancel={() => setView({ kind: "list" })}
            />
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
