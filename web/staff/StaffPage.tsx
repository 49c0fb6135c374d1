import * as Dialog from "@radix-ui/react-dialog";
import * as Popover from "@radix-ui/react-popover";
import { ArrowLeft, MoreVertical, Plus, Search, ShieldAlert, ShieldCheck } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import type { StaffUser } from "../shell/access/usersApi";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../shell/i18n";
import { notify } from "./notify";
import { RolesManagerDialog } from "./RolesManagerDialog";
import { photoUrl, StaffModal } from "./StaffModal";
import { isLastActiveAdmin, isLastAdminError } from "./staffRules";
import "./staff.css";

type Editing = { open: false } | { open: true; member?: StaffUser };

function MemberCard({
  member,
  lastAdmin,
  onEdit,
  onToggle,
  onDelete,
}: {
  member: StaffUser;
  lastAdmin: boolean;
  onEdit: () => void;
  onToggle: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const { check } = usePermission();
  const [menuOpen, setMenuOpen] = useState(false);
  const photo = photoUrl(member);
  const lockedOff = lastAdmin && member.isActive;
  const choose = (action: () => void) => () => {
    setMenuOpen(false);
    action();
  };
  return (
    <article className="stf-card" data-testid="staff-card" data-name={member.name}>
      <div className="stf-card-head">
        <span className="stf-avatar">
          {photo ? <img src={photo} alt="" /> : member.name.charAt(0).toUpperCase()}
        </span>
        <div className="stf-grow">
          <strong>@{member.name}</strong>
          <div>
            <span className="stf-badge">{t(`staff.role_name_${member.role}`, member.role)}</span>
          </div>
        </div>
        <Popover.Root open={menuOpen} onOpenChange={setMenuOpen}>
          <Popover.Trigger
            className="stf-icon-button"
            aria-label={`${t("common.actions", "Actions")} ${member.name}`}
          >
            <MoreVertical size={18} aria-hidden="true" />
          </Popover.Trigger>
          <Popover.Portal>
            <Popover.Content className="stf-popover" align="end" sideOffset={4} role="menu">
              {check("user_edit") ? (
                <>
                  <button
                    type="button"
                    role="menuitem"
                    className="stf-option"
                    onClick={choose(onEdit)}
                  >
                    {t("staff.edit", "Edit")}
                  </button>
                  <button
                    type="button"
                    role="menuitem"
                    className="stf-option"
                    disabled={lockedOff}
                    title={lockedOff ? t("staff.last_admin_tooltip", "") : undefined}
                    onClick={choose(onToggle)}
                  >
                    {member.isActive
                      ? t("staff.deactivate", "Deactivate")
                      : t("staff.activate", "Activate")}
                  </button>
                </>
              ) : null}
              {check("user_delete") ? (
                <button
                  type="button"
                  role="menuitem"
                  className="stf-option stf-danger"
                  disabled={lastAdmin}
                  title={lastAdmin ? t("staff.last_admin_tooltip", "") : undefined}
                  onClick={choose(onDelete)}
                >
                  {t("staff.delete", "Delete")}
                </button>
              ) : null}
            </Popover.Content>
          </Popover.Portal>
        </Popover.Root>
      </div>
      <dl className="stf-card-facts">
        <dt>{t("staff.status", "Status")}</dt>
        <dd>
          <span className={member.isActive ? "stf-badge stf-ok" : "stf-badge stf-bad"}>
            {member.isActive ? t("staff.active", "Active") : t("staff.inactive", "Inactive")}
          </span>
        </dd>
        <dt>{t("staff.permissions", "Permissions")}</dt>
        <dd>
          {member.role === "admin"
            ? t("staff.full_access", "Full Access")
            : t("staff.items_count", "{{count}} items", { count: member.permissions.length })}
        </dd>
      </dl>
    </article>
  );
}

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
    useUserStore
      .getState()
      .syncUsers()
      .catch(() => {});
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
      <div className="stf-denied" data-testid="staff-denied">
        <ShieldAlert size={48} aria-hidden="true" />
        <h2>{t("staff.access_denied", "Access Denied")}</h2>
        <p>{t("staff.no_permission_view", "You do not have permission to view staff.")}</p>
        <button type="button" className="stf-primary" onClick={() => navigate(-1)}>
          {t("staff.go_back", "Go Back")}
        </button>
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
      notify({
        title: t("staff.error", "Error"),
        description: isLastAdminError(error) ? t("staff.last_admin_error", "") : failure,
        destructive: true,
      });
    }
  };

  const toggle = async (member: StaffUser) => {
    if (!check("user_edit")) return denied("cannot_modify", "");
    await changeMember(
      () => useUserStore.getState().updateUser(member.id, { isActive: !member.isActive }),
      {
        title: t("staff.success", "Success"),
        description: member.isActive
          ? t("staff.deactivated_success", "")
          : t("staff.activated_success", ""),
      },
      t("staff.update_status_error", "Failed to update user status"),
    );
  };

  const confirmDelete = async () => {
    const member = deleting;
    setDeleting(null);
    if (!member) return;
    await changeMember(
      () => useUserStore.getState().deleteUser(member.id),
      { title: t("staff.deleted_title", "User deleted"), description: t("staff.deleted_desc", "") },
      t("staff.delete_error", "Failed to delete user"),
    );
  };

  return (
    <div className="stf-page" data-testid="staff-page">
      <header className="stf-header">
        <button
          type="button"
          className="stf-icon-button"
          aria-label={t("common.back", "Back")}
          onClick={() => navigate(-1)}
        >
          <ArrowLeft size={20} aria-hidden="true" />
        </button>
        <div className="stf-grow">
          <h1>{t("staff.title", "Staff Management")}</h1>
          <p className="stf-muted">{t("staff.subtitle", "")}</p>
        </div>
        {check("config_permissions") ? (
          <button type="button" className="stf-secondary" onClick={() => setRolesOpen(true)}>
            <ShieldCheck size={16} aria-hidden="true" /> {t("staff.manage_roles", "Roles")}
          </button>
        ) : null}
        {check("user_add") ? (
          <button
            type="button"
            className="stf-primary"
            data-testid="create-staff"
            onClick={() =>
              check("user_add") ? setEditing({ open: true }) : denied("cannot_add", "")
            }
          >
            <Plus size={16} aria-hidden="true" /> {t("staff.create_staff", "Add Staff")}
          </button>
        ) : null}
      </header>
      <div className="stf-search">
        <Search size={16} aria-hidden="true" />
        <input
          className="stf-input"
          placeholder={t("staff.search_placeholder", "Search staff...")}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <span className="stf-muted" data-testid="staff-count">
          {shown.length === 1
            ? t("staff.users_count", "{{count}} user", { count: 1 })
            : t("staff.users_count_plural", "{{count}} users", { count: shown.length })}
        </span>
      </div>
      {shown.length === 0 ? (
        <div className="stf-empty">
          <strong>{t("staff.no_users_found", "No staff found")}</strong>
          <p className="stf-muted">{t("staff.no_users_desc", "")}</p>
        </div>
      ) : (
        <div className="stf-grid">
          {shown.map((member) => (
            <MemberCard
              key={member.id}
              member={member}
              lastAdmin={isLastActiveAdmin(member, users)}
              onEdit={() =>
                check("user_edit") ? setEditing({ open: true, member }) : denied("cannot_edit", "")
              }
              onToggle={() => void toggle(member)}
              onDelete={() =>
                check("user_delete") ? setDeleting(member) : denied("cannot_delete", "")
              }
            />
          ))}
        </div>
      )}
      <StaffModal
        open={editing.open}
        member={editing.open ? editing.member : undefined}
        onClose={() => setEditing({ open: false })}
      />
      <RolesManagerDialog open={rolesOpen} onClose={() => setRolesOpen(false)} />
      <Dialog.Root open={deleting !== null} onOpenChange={(next) => !next && setDeleting(null)}>
        <Dialog.Portal>
          <Dialog.Overlay className="stf-overlay" />
          <Dialog.Content className="stf-dialog" data-testid="confirm-delete">
            <Dialog.Title className="stf-dialog-title">
              {t("staff.confirm_delete_title", "Confirm User Deletion")}
            </Dialog.Title>
            <Dialog.Description className="stf-muted">
              {t("staff.confirm_delete_desc", "")}
            </Dialog.Description>
            <div className="stf-footer">
              <button type="button" className="stf-secondary" onClick={() => setDeleting(null)}>
                {t("common.cancel", "Cancel")}
              </button>
              <button
                type="button"
                className="stf-primary stf-danger-fill"
                onClick={() => void confirmDelete()}
              >
                {t("staff.delete_user", "Delete User")}
              </button>
            </div>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
      <BottomNav />
    </div>
  );
}
