import { useCallback, useId, useMemo, useState } from "react";
import { MODULES, permissionsByModule, type Role, type Scope } from "../shell/access/catalogue";
import { rolesApi } from "../shell/access/rolesApi";
import { useRolesStore } from "../shell/access/rolesStore";
import { useTranslation } from "../i18n/translation";
import { Button, DialogFooter, Field, Input, Label, SearchInput } from "../ui";
import { notify } from "./notify";
import { PermissionList } from "./PermissionList";
import { matchesQuery, PermissionRow } from "./PermissionRow";
import {
  draftOf,
  inheritedAccess,
  MIN_ROLE_NAME_LENGTH,
  roleToSave,
  toggleDraftGrant,
  workingAccess,
  type RoleDraft,
} from "./roleForm";

export function failureMessage(error: unknown): string {
  const e = error as { response?: { message?: unknown }; message?: unknown };
  const m = e?.response?.message ?? e?.message;
  return typeof m === "string" ? m : String(error);
}

/** A role's name, parents and grants, inside the roles dialog. */
export function RoleForm({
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
  const { grants, scopes, parents, source } = draft;
  // Keyed on what gives access (not the name), so typing the name leaves the rows alone.
  const working = useMemo(
    () => workingAccess(draft, roles),
    [grants, scopes, parents, source, roles],
  );
  const toggle = useCallback(
    (id: string) => setDraft((d) => ({ ...d, grants: toggleDraftGrant(d, id, inherited) })),
    [inherited],
  );
  const changeScope = useCallback(
    (id: string, scope: Scope) => setDraft((d) => ({ ...d, scopes: { ...d.scopes, [id]: scope } })),
    [],
  );
  const parentsLabel = useId();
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
    <div className="flex min-h-0 flex-1 flex-col gap-4" data-testid="role-form">
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label={t("rbac.role_name", "Role name")}>
          <Input
            value={draft.name}
            onChange={(e) => setDraft({ ...draft, name: e.target.value })}
          />
        </Field>
        <Field label={t("rbac.description", "Description")}>
          <Input
            value={draft.description}
            onChange={(e) => setDraft({ ...draft, description: e.target.value })}
          />
        </Field>
      </div>
      <div className="flex flex-col gap-2" role="group" aria-labelledby={parentsLabel}>
        <Label id={parentsLabel}>{t("rbac.inherits_from", "Inherits from")}</Label>
        <div className="flex flex-wrap gap-2">
          {parentsOffered.map((r) => {
            const chosen = draft.parents.includes(r.id);
            return (
              <Button
                key={r.id}
                size="sm"
                variant={chosen ? "default" : "outline"}
                className="h-8 rounded-full"
                aria-pressed={chosen}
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
              </Button>
            );
          })}
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <strong className="font-semibold">{t("rbac.permissions", "Permissions")}</strong>
        <span className="text-sm text-muted-foreground" data-testid="granted-count">
          {t("rbac.granted_count", "{{count}} granted", { count: working.ids.size })}
        </span>
      </div>
      <SearchInput
        placeholder={t("rbac.search", "Search…")}
        value={query}
        onChange={(e) => setQuery(e.target.value)}
      />
      <PermissionList
        groups={MODULES.map((mod) => ({
          module: mod,
          permissions: permissionsByModule(mod.id).filter((p) => matchesQuery(t, p, query)),
        })).filter((group) => group.permissions.length > 0)}
        row={(p) => (
          <PermissionRow
            permission={p}
            on={working.ids.has(p.id)}
            disabled={inherited.ids.has(p.id)}
            mark={inherited.ids.has(p.id) ? "inherited" : undefined}
            scope={working.scopes.get(p.id)}
            onToggle={toggle}
            onScope={changeScope}
          />
        )}
      />
      <DialogFooter className="border-t pt-4">
        <Button variant="outline" onClick={onCancel}>
          {t("rbac.cancel", "Cancel")}
        </Button>
        <Button loading={saving} onClick={() => void save()}>
          {t("rbac.save_role", "Save Role")}
        </Button>
      </DialogFooter>
    </div>
  );
}
