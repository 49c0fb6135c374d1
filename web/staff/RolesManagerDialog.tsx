import { ArrowLeft, Copy, Pencil, Plus, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import type { Role } from "../shell/access/catalogue";
import { resolveEffective } from "../shell/access/effective";
import { rolesApi } from "../shell/access/rolesApi";
import { useRolesStore } from "../shell/access/rolesStore";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  cn,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../ui";
import { Avatar } from "./Avatar";
import { notify } from "./notify";
import { failureMessage, RoleForm } from "./RoleForm";
import { cloneForForm, newRoleDraft } from "./roleForm";

/** One role in the list: clone for every role, edit and delete for the restaurant's own. */
function RoleRow({
  role,
  permissions,
  onClone,
  onEdit,
  onDelete,
}: {
  role: Role;
  permissions: number;
  onClone: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const actions = [
    { label: t("rbac.clone", "Clone"), icon: Copy, run: onClone, danger: false },
    // The predefined roles are the catalogue's: they can be copied, not changed.
    ...(role.system
      ? []
      : [
          { label: t("rbac.edit", "Edit"), icon: Pencil, run: onEdit, danger: false },
          { label: t("rbac.delete", "Delete"), icon: Trash2, run: onDelete, danger: true },
        ]),
  ];
  return (
    <div className="flex items-center gap-3 rounded-lg border p-3" data-role={role.id}>
      <Avatar size="sm" name={role.name} />
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="flex items-center gap-2">
          <strong className="truncate text-sm font-semibold">
            <bdi>{role.name}</bdi>
          </strong>
          {role.system ? <Badge variant="secondary">{t("rbac.system", "system")}</Badge> : null}
        </span>
        <small className="truncate text-xs text-muted-foreground">
          {/* A role's own words may be in another script than the screen's. */}
          <bdi>
            {role.description ||
              t("rbac.permissions_count", "{{count}} permissions", { count: permissions })}
          </bdi>
        </small>
      </div>
      <Badge variant="outline">
        {t("rbac.perms_short", "{{count}} perms", { count: permissions })}
      </Badge>
      <div className="flex items-center">
        {actions.map(({ label, icon: Icon, run, danger }) => (
          <Button
            key={label}
            variant="ghost"
            size="icon"
            className={cn("size-control-sm", danger && "text-destructive hover:text-destructive")}
            title={label}
            aria-label={`${label} ${role.name}`}
            onClick={run}
          >
            <Icon className="size-4" aria-hidden="true" />
          </Button>
        ))}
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
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent size="lg" className="max-w-3xl overflow-hidden" data-testid="roles-dialog">
        <div className="flex items-start gap-2">
          {view.kind === "form" ? (
            <Button
              variant="ghost"
              size="icon"
              className="-ms-2 size-control-sm"
              aria-label={t("common.back", "Back")}
              onClick={() => setView({ kind: "list" })}
            >
              <ArrowLeft className="size-4 rtl:rotate-180" aria-hidden="true" />
            </Button>
          ) : null}
          <DialogHeader className="flex-1">
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription>
              {t("rbac.roles_desc", "Roles apply to every staff member assigned to them.")}
            </DialogDescription>
          </DialogHeader>
        </div>
        {view.kind === "list" ? (
          <div className="-mx-1 flex min-h-0 flex-col gap-2 overflow-y-auto px-1 pb-1">
            <Button
              className="self-start"
              data-testid="new-role"
              onClick={() => openForm(newRoleDraft(t("rbac.new_role", "New Role")), true)}
            >
              <Plus className="size-4" aria-hidden="true" />
              {t("rbac.new_role", "New Role")}
            </Button>
            {roles.map((role) => (
              <RoleRow
                key={role.id}
                role={role}
                permissions={resolveEffective(role.id, roles).ids.size}
                onClone={() => openForm(cloneForForm(role, t("rbac.copy_suffix", "(Copy)")), true)}
                onEdit={() => openForm(role, false)}
                onDelete={() => void remove(role)}
              />
            ))}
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
      </DialogContent>
    </Dialog>
  );
}
