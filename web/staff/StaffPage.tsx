import { Plus, ShieldAlert, ShieldCheck, Users } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import type { StaffUser } from "../shell/access/usersApi";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { Button, ConfirmDialog, EmptyState, PageHeader, SearchInput } from "../ui";
import { MemberCard } from "./MemberCard";
import { notify, notifyRefused } from "./notify";
import { RolesManagerDialog } from "./RolesManagerDialog";
import { StaffModal } from "./StaffModal";
import { isLastActiveAdmin } from "./staffRules";
import { reloadStores } from "../shell/sync/storeLoads";

type Editing = { open: false } | { open: true; member?: StaffUser };

/** The /staff screen: the people who may sign in, their roles and their recovery codes. */
export default function StaffPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const users = useUserStore((s) => s.users);
  const { check, isMounted } = usePermission();
  const [query, setQuery] = useState("");
  const [editing, setEditing] = useState<Editing>({ open: false });
  const [rolesOpen, setRolesOpen] = useState(false);
  const [deleting, setDeleting] = useState<StaffUser | null>(null);

  useEffect(() => {
    reloadStores("users");
  }, []);

  if (!isMounted) return null;

  const denied = (key: string, fallback: string) =>
    notify({
      title: t("staff.access_denied", "Access Denied"),
      description: t(`staff.${key}`, fallback),
      destructive: true,
    });

  if (!check("user_view")) {
    return (
      <div data-testid="staff-denied" className="flex min-h-screen items-center justify-center">
        <EmptyState
          className="text-destructive"
          icon={<ShieldAlert />}
          title={t("staff.access_denied", "Access Denied")}
          description={t("staff.no_permission_view", "You do not have permission to view staff.")}
          action={<Button onClick={() => navigate(-1)}>{t("staff.go_back", "Go Back")}</Button>}
        />
      </div>
    );
  }

  const q = query.trim().toLowerCase();
  const shown = users.filter((u) => u.name.toLowerCase().includes(q));

  // The list is fetched again after a change; the last administrator's refusal has its own words.
  const changeMember = async (
    change: () => Promise<unknown>,
    success: { title: string; description: string },
    failure: string,
  ) => {
    try {
      await change();
      notify(success);
      await useUserStore
        .getState()
        .syncUsers()
        .catch(() => {});
    } catch (error) {
      notifyRefused(t, error, failure);
    }
  };

  const toggle = async (member: StaffUser) => {
    if (!check("user_edit")) return denied("cannot_modify", "");
    await changeMember(
      () => useUserStore.getState().updateUser(member.id, { isActive: !member.isActive }),
      {
        title: t("staff.success", "Success"),
        description: member.isActive
          ? t("staff.deactivated_success", "The member was deactivated.")
          : t("staff.activated_success", "The member was activated."),
      },
      t("staff.update_status_error", "Failed to update user status"),
    );
  };

  const remove = async (member: StaffUser) => {
    await changeMember(
      () => useUserStore.getState().deleteUser(member.id),
      {
        title: t("staff.deleted_title", "User deleted"),
        description: t("staff.deleted_desc", "The member was removed."),
      },
      t("staff.delete_error", "Failed to delete user"),
    );
  };

  return (
    <div className="min-h-screen bg-muted/40" data-testid="staff-page">
      <div className="mx-auto flex max-w-screen-xl flex-col gap-4 pb-gutter">
        <PageHeader
          className="px-gutter"
          title={t("staff.title", "Staff Management")}
          subtitle={t("staff.subtitle", "Create, edit and deactivate the people who sign in")}
          onBack={() => navigate(-1)}
          actions={
            <>
              {check("config_permissions") ? (
                <Button
                  variant="outline"
                  data-testid="manage-roles"
                  onClick={() => setRolesOpen(true)}
                >
                  <ShieldCheck className="size-4" aria-hidden="true" />
                  {t("staff.manage_roles", "Roles")}
                </Button>
              ) : null}
              {check("user_add") ? (
                <Button
                  data-testid="create-staff"
                  onClick={() =>
                    check("user_add") ? setEditing({ open: true }) : denied("cannot_add", "")
                  }
                >
                  <Plus className="size-4" aria-hidden="true" />
                  {t("staff.create_staff", "Add Staff")}
                </Button>
              ) : null}
            </>
          }
        />
        <div className="flex flex-wrap items-center gap-3 px-gutter">
          <SearchInput
            className="max-w-sm"
            placeholder={t("staff.search_placeholder", "Search staff...")}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
          <span className="text-sm text-muted-foreground" data-testid="staff-count">
            {shown.length === 1
              ? t("staff.users_count", "{{count}} user", { count: 1 })
              : t("staff.users_count_plural", "{{count}} users", { count: shown.length })}
          </span>
        </div>
        {shown.length === 0 ? (
          <EmptyState
            icon={<Users />}
            title={t("staff.no_users_found", "No staff found")}
            description={t("staff.no_users_desc", "Add a member or change the search.")}
          />
        ) : (
          <div className="grid grid-cols-[repeat(auto-fill,minmax(16rem,1fr))] gap-3 px-gutter">
            {shown.map((member) => (
              <MemberCard
                key={member.id}
                member={member}
                lastAdmin={isLastActiveAdmin(member, users)}
                onEdit={() =>
                  check("user_edit")
                    ? setEditing({ open: true, member })
                    : denied("cannot_edit", "")
                }
                onToggle={() => void toggle(member)}
                onDelete={() =>
                  check("user_delete") ? setDeleting(member) : denied("cannot_delete", "")
                }
              />
            ))}
          </div>
        )}
      </div>
      <StaffModal
        open={editing.open}
        member={editing.open ? editing.member : undefined}
        onClose={() => setEditing({ open: false })}
      />
      <RolesManagerDialog open={rolesOpen} onClose={() => setRolesOpen(false)} />
      <ConfirmDialog
        data-testid="confirm-delete"
        open={deleting !== null}
        onOpenChange={(next) => !next && setDeleting(null)}
        title={t("staff.confirm_delete_title", "Confirm User Deletion")}
        description={t(
          "staff.confirm_delete_desc",
          "Are you sure you want to delete this user? This action cannot be undone and will remove all their data.",
        )}
        confirmLabel={t("staff.delete_user", "Delete User")}
        destructive
        onConfirm={() => (deleting ? remove(deleting) : undefined)}
      />
      <BottomNav />
    </div>
  );
}
