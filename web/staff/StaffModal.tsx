import * as Dialog from "@radix-ui/react-dialog";
import { Camera, Eye, EyeOff, KeyRound, Shield, Trash2, User, X } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useRolesStore } from "../shell/access/rolesStore";
import { recoveryApi } from "../shell/access/recoveryApi";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { usersApi, type StaffUser } from "../shell/access/usersApi";
import { useTranslation } from "../shell/i18n";
import { pb } from "../shell/pb";
import { cashDrawerApi } from "../pos/cashDrawerApi";
import { notify } from "./notify";
import { RecoveryCodeDialog } from "./RecoveryCodeDialogs";
import { RecoverySection } from "./RecoverySection";
import { RoleAccessEditor } from "./RoleAccessEditor";
import {
  emptyMemberForm,
  isLastActiveAdmin,
  isLastAdminError,
  LEGACY_ROLES,
  legacyRoleForKey,
  memberFormOf,
  memberPayload,
  normaliseUsername,
  pinDigits,
  pinRequired,
  saveErrorText,
  validateMember,
  type MemberForm,
} from "./staffRules";

type Section = "details" | "permissions" | "security";

export function photoUrl(member: Pick<StaffUser, "id" | "avatar">): string | null {
  return member.avatar
    ? `${pb.baseURL.replace(/\/+$/, "")}/api/files/users/${member.id}/${member.avatar}`
    : null;
}

function PasswordField({
  label,
  value,
  placeholder,
  onChange,
  inputMode,
  testId,
}: {
  label: ReactNode;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  inputMode?: "numeric";
  testId?: string;
}) {
  const [show, setShow] = useState(false);
  return (
    <label className="stf-field">
      <span>{label}</span>
      <span className="stf-with-eye">
        <input
          className="stf-input"
          type={show ? "text" : "password"}
          autoComplete="new-password"
          inputMode={inputMode}
          placeholder={placeholder}
          value={value}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
        />
        <button
          type="button"
          className="stf-icon-button"
          aria-label={typeof label === "string" ? label : undefined}
          onClick={() => setShow((x) => !x)}
        >
          {show ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
        </button>
      </span>
    </label>
  );
}

/** The member dialog: a new member when `member` is absent, else that member. */
export function StaffModal({
  open,
  member,
  onClose,
}: {
  open: boolean;
  member?: StaffUser;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const roles = useRolesStore((s) => s.roles);
  const users = useUserStore((s) => s.users);
  const { check } = usePermission();
  const [form, setForm] = useState<MemberForm>(emptyMemberForm);
  const [pin, setPinText] = useState("");
  const [photo, setPhoto] = useState<File | null | undefined>(undefined);
  const [preview, setPreview] = useState<string | null>(null);
  const [section, setSection] = useState<Section>("details");
  const [saving, setSaving] = useState(false);
  const [opening, setOpening] = useState(0);
  const [newCode, setNewCode] = useState<{ id: string; name: string; code: string } | null>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const listed = member ? (users.find((u) => u.id === member.id) ?? member) : undefined;

  useEffect(() => {
    if (!open) return;
    setForm(member ? memberFormOf(member, useRolesStore.getState().roles) : emptyMemberForm());
    setPinText("");
    setPhoto(undefined);
    setPreview(member ? photoUrl(member) : null);
    setSection("details");
    setSaving(false);
    setNewCode(null);
    setOpening((n) => n + 1);
  }, [open, member]);

  useEffect(() => {
    if (!photo) return;
    const url = URL.createObjectURL(photo);
    setPreview(url);
    return () => URL.revokeObjectURL(url);
  }, [photo]);

  const lastAdmin = listed ? isLastActiveAdmin(listed, users) : false;
  const needsPin = pinRequired(listed);
  const securityShown = Boolean(listed) && check("staff.security.manage");
  const set = (patch: Partial<MemberForm>) => setForm((f) => ({ ...f, ...patch }));

  const fail = (key: string, fallback: string) =>
    notify({
      title: t("staff.validation_error", "Validation Error"),
      description: t(`staff.${key}`, fallback),
      destructive: true,
    });

  const save = async () => {
    const failure = validateMember({ form, pin, member: listed, users });
    if (failure) {
      fail(failure, failure);
      return;
    }
    setSaving(true);
    const payload = memberPayload(form, roles, { id: listed?.id, photo });
    let savedId = listed?.id ?? "";
    try {
      if (listed) {
        await useUserStore.getState().updateUser(listed.id, payload);
      } else {
        // The new member's id comes from the create answer, never from a look-up by name.
        const created = await usersApi.create(payload);
        savedId = created.id;
        await useUserStore.getState().syncUsers();
      }
    } catch (error) {
      console.error("Save error:", error);
      setSaving(false);
      notify({
        title: t("staff.error", "Error"),
        description: isLastAdminError(error)
          ? t("staff.last_admin_error", "")
          : saveErrorText(error, t("staff.save_error", "Failed to save user")),
        destructive: true,
      });
      return;
    }
    let pinFailed = false;
    if (pin) {
      try {
        await cashDrawerApi.setPin(pin, savedId);
        void useUserStore
          .getState()
          .syncUsers()
          .catch(() => {});
      } catch (error) {
        console.error("[StaffModal] setPin failed:", error);
        pinFailed = true;
        notify({
          title: t("staff.pin_save_failed", "Could not save the security PIN."),
          description: t("staff.pin_not_set_warning", ""),
          destructive: true,
        });
      }
    }
    // One toast at a time: the PIN warning already says the member was saved, and a success
    // toast would replace it before it could be read.
    if (!pinFailed) {
      notify({
        title: t("staff.success", "Success"),
        description: listed
          ? t("staff.update_success", "The member was updated.")
          : t("staff.create_success", "The member was created."),
      });
    }
    setSaving(false);
    if (listed) {
      onClose();
      return;
    }
    const answer = savedId ? await recoveryApi.generate(savedId) : null;
    if (answer && answer.ok && "code" in answer && answer.code) {
      // The list was read before the code existed; without this the member shows no code.
      void useUserStore
        .getState()
        .syncUsers()
        .catch(() => {});
      setNewCode({ id: savedId, name: form.username, code: answer.code });
      return;
    }
    notify({
      title: t("staff.recovery_generate_failed", "Could not generate the recovery code."),
      description: t("staff.recovery_generate_failed_hint", "Use Edit → Security to generate one."),
      destructive: true,
    });
    onClose();
  };

  const roleNameOf = (role: string) => t(`staff.role_name_${role}`, role);

  return (
    <>
      <Dialog.Root open={open && !newCode} onOpenChange={(next) => !next && !saving && onClose()}>
        <Dialog.Portal>
          <Dialog.Overlay className="stf-overlay" />
          <Dialog.Content className="stf-dialog stf-dialog-wide" data-testid="staff-modal">
            <div className="stf-dialog-head">
              <div className="stf-grow">
                <Dialog.Title className="stf-dialog-title">
                  {listed
                    ? t("staff.modal_edit_title", "Edit Staff Member")
                    : t("staff.modal_create_title", "New Staff Member")}
                  <span className={form.isActive ? "stf-badge stf-ok" : "stf-badge stf-bad"}>
                    {form.isActive ? t("staff.active", "Active") : t("staff.inactive", "Inactive")}
                  </span>
                </Dialog.Title>
                <Dialog.Description className="stf-muted">
                  {t("staff.modal_desc", "Manage login credentials and system access levels.")}
                </Dialog.Description>
              </div>
              <Dialog.Close className="stf-icon-button" aria-label={t("common.close", "Close")}>
                <X size={18} aria-hidden="true" />
              </Dialog.Close>
            </div>
            <div className="stf-tabs" role="tablist">
              <button
                type="button"
                role="tab"
                aria-selected={section === "details"}
                onClick={() => setSection("details")}
              >
                <User size={16} aria-hidden="true" /> {t("staff.login_details", "Login Details")}
              </button>
              <button
                type="button"
                role="tab"
                aria-selected={section === "permissions"}
                onClick={() => setSection("permissions")}
              >
                <Shield size={16} aria-hidden="true" /> {t("staff.permissions_tab", "Permissions")}
                <span className="stf-badge">{form.permissions.length}</span>
              </button>
              {securityShown ? (
                <button
                  type="button"
                  role="tab"
                  aria-selected={section === "security"}
                  onClick={() => setSection("security")}
                >
                  <KeyRound size={16} aria-hidden="true" /> {t("staff.security_tab", "Security")}
                </button>
              ) : null}
            </div>
            <div className="stf-dialog-body">
              {section === "details" ? (
                <div className="stf-details">
                  <div className="stf-photo-row">
                    <span className="stf-photo">
                      {preview ? (
                        <img src={preview} alt="" />
                      ) : (
                        <span>{(form.username.charAt(0) || "U").toUpperCase()}</span>
                      )}
                      <button
                        type="button"
                        className="stf-photo-button"
                        aria-label={t("staff.change_photo", "Change photo")}
                        onClick={() => fileRef.current?.click()}
                      >
                        <Camera size={14} aria-hidden="true" />
                      </button>
                    </span>
                    {preview ? (
                      <button
                        type="button"
                        className="stf-icon-button stf-danger"
                        aria-label={t("common.delete", "Delete")}
                        onClick={() => {
                          setPreview(null);
                          setPhoto(listed?.avatar ? null : undefined);
                        }}
                      >
                        <Trash2 size={14} aria-hidden="true" />
                      </button>
                    ) : null}
                    <div>
                      <strong>@{form.username || t("common.user", "User").toLowerCase()}</strong>
                      <div className="stf-muted">{roleNameOf(form.role)}</div>
                      <button
                        type="button"
                        className="stf-link"
                        onClick={() => fileRef.current?.click()}
                      >
                        {t("staff.change_photo", "Change photo")}
                      </button>
                    </div>
                    <input
                      ref={fileRef}
                      type="file"
                      accept="image/*"
                      hidden
                      onChange={(e) => {
                        const file = e.target.files?.[0];
                        if (file) setPhoto(file);
                        e.target.value = "";
                      }}
                    />
                  </div>
                  <label className="stf-field">
                    <span>{t("staff.username", "Username *")}</span>
                    <input
                      className="stf-input"
                      data-testid="member-username"
                      placeholder={t("staff.username_placeholder", "")}
                      value={form.username}
                      onChange={(e) => set({ username: normaliseUsername(e.target.value) })}
                    />
                  </label>
                  <label className="stf-field">
                    <span>{t("staff.role_access", "Role & Access")}</span>
                    <select
                      className="stf-input"
                      data-testid="member-role"
                      value={LEGACY_ROLES.includes(form.role as never) ? form.role : "custom"}
                      onChange={(e) =>
                        set({
                          role: e.target.value,
                          roleKey: e.target.value === "custom" ? "" : e.target.value,
                          overrides: {},
                        })
                      }
                    >
                      <option value="" disabled>
                        {t("staff.select_role", "Select a role")}
                      </option>
                      {LEGACY_ROLES.map((role) => (
                        <option key={role} value={role}>
                          {t(`staff.role_${role}`, role)}
                        </option>
                      ))}
                    </select>
                    <small className="stf-muted">{t("staff.role_help", "")}</small>
                  </label>
                  <fieldset className="stf-block">
                    <legend>
                      {listed
                        ? t("staff.change_password_title", "Change Password")
                        : t("staff.set_password_title", "Set Password")}
                    </legend>
                    <PasswordField
                      label={t("staff.password", "Password")}
                      testId="member-password"
                      value={form.password}
                      placeholder={
                        listed
                          ? t("staff.password_placeholder_edit", "Leave blank to keep current")
                          : t("staff.password_placeholder_new", "Min. 8 characters")
                      }
                      onChange={(password) => set({ password })}
                    />
                    <PasswordField
                      label={t("staff.confirm_password", "Confirm Password")}
                      testId="member-confirm-password"
                      value={form.confirmPassword}
                      placeholder={t("staff.confirm_password_placeholder", "")}
                      onChange={(confirmPassword) => set({ confirmPassword })}
                    />
                  </fieldset>
                  <fieldset className="stf-block">
                    <legend>
                      {t("staff.security_pin_title", "Cash Drawer Security PIN")}
                      {needsPin ? " *" : ""}
                    </legend>
                    <small className="stf-muted">
                      {listed && !needsPin
                        ? t("staff.security_pin_help_edit", "")
                        : t("staff.security_pin_help_new", "")}
                    </small>
                    <PasswordField
                      label={t("staff.security_pin_title", "Cash Drawer Security PIN")}
                      testId="member-pin"
                      inputMode="numeric"
                      value={pin}
                      placeholder={needsPin ? t("staff.security_pin_placeholder", "") : "••••"}
                      onChange={(text) => setPinText(pinDigits(text))}
                    />
                  </fieldset>
                  <div className="stf-switch-row">
                    <div>
                      <strong>{t("staff.account_status", "Account Status")}</strong>
                      <div className="stf-muted">
                        {lastAdmin ? t("staff.last_admin_tooltip", "") : t("staff.status_help", "")}
                      </div>
                    </div>
                    <input
                      type="checkbox"
                      role="switch"
                      data-testid="member-active"
                      aria-label={t("staff.account_status", "Account Status")}
                      checked={form.isActive}
                      disabled={lastAdmin}
                      onChange={(e) => set({ isActive: e.target.checked })}
                    />
                  </div>
                </div>
              ) : null}
              {section === "permissions" ? (
                <div className="stf-permissions">
                  <h4>{t("staff.access_control", "Access Control")}</h4>
                  <p className="stf-muted">
                    {t("staff.access_control_desc", "Define what @{{username}} can see and do", {
                      username: form.username || "user",
                    })}
                  </p>
                  {form.role === "admin" ? (
                    <p className="stf-note">{t("staff.admin_full_access_help", "")}</p>
                  ) : null}
                  {lastAdmin ? (
                    <p className="stf-note">{t("staff.last_admin_tooltip", "")}</p>
                  ) : null}
                  <RoleAccessEditor
                    roleKey={form.roleKey}
                    overrides={form.overrides}
                    roles={roles}
                    onChange={({ roleKey, overrides }) =>
                      set({ roleKey, overrides, role: legacyRoleForKey(roleKey) })
                    }
                  />
                </div>
              ) : null}
              {securityShown && listed ? (
                <RecoverySection key={opening} member={listed} visible={section === "security"} />
              ) : null}
            </div>
            <div className="stf-footer">
              <small className="stf-muted stf-grow">
                {t("staff.immediate_apply_help", "Changes are applied immediately after saving.")}
              </small>
              <button type="button" className="stf-secondary" disabled={saving} onClick={onClose}>
                {t("common.cancel", "Cancel")}
              </button>
              <button
                type="button"
                className="stf-primary"
                disabled={saving}
                data-testid="member-save"
                onClick={() => void save()}
              >
                {saving ? t("staff.saving", "Saving...") : t("staff.save_changes", "Save Changes")}
              </button>
            </div>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
      <RecoveryCodeDialog
        open={open && newCode !== null}
        memberId={newCode?.id ?? ""}
        memberName={newCode?.name ?? ""}
        code={newCode?.code ?? ""}
        onSaved={() => {
          setNewCode(null);
          notify({
            title: t("staff.success", "Success"),
            description: t("staff.create_success", "The member was created."),
          });
          onClose();
        }}
      />
    </>
  );
}
