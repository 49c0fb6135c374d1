import { KeyRound, Shield, User } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { resolveEffective } from "../shell/access/effective";
import { useRolesStore } from "../shell/access/rolesStore";
import { recoveryApi } from "../shell/access/recoveryApi";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { usersApi, type StaffUser } from "../shell/access/usersApi";
import { useTranslation } from "../i18n/translation";
import { pb } from "../shell/pb";
import { cashDrawerApi } from "../pos/state/cashDrawerApi";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from "../ui";
import { MemberDetails } from "./MemberDetails";
import { Notice } from "./Notice";
import { notify, notifyRefused } from "./notify";
import { RecoveryCodeDialog } from "./RecoveryCodeDialogs";
import { RecoverySection } from "./RecoverySection";
import { RoleAccessEditor } from "./RoleAccessEditor";
import {
  emptyMemberForm,
  isLastActiveAdmin,
  legacyRoleForKey,
  memberFormOf,
  memberPayload,
  pinRequired,
  saveErrorText,
  validateMember,
  type MemberForm,
} from "./staffRules";
import { reloadStores } from "../shell/sync/storeLoads";

type Section = "details" | "permissions" | "security";

export function photoUrl(member: Pick<StaffUser, "id" | "avatar">): string | null {
  return member.avatar
    ? `${pb.baseURL.replace(/\/+$/, "")}/api/files/users/${member.id}/${member.avatar}`
    : null;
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
  // What the chosen role and its overrides give, as the role editor counts them.
  const granted = useMemo(
    () => resolveEffective(form.roleKey, roles, form.overrides).ids.size,
    [form.roleKey, form.overrides, roles],
  );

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
      notifyRefused(t, error, saveErrorText(error, t("staff.save_error", "Failed to save user")));
      return;
    }
    let pinFailed = false;
    if (pin) {
      try {
        await cashDrawerApi.setPin(pin, savedId);
        reloadStores("users");
      } catch (error) {
        console.error("[StaffModal] setPin failed:", error);
        pinFailed = true;
        notify({
          title: t("staff.pin_save_failed", "Could not save the security PIN."),
          description: t(
            "staff.pin_not_set_warning",
            "User saved, but the security PIN could not be stored. Edit the user to set a PIN.",
          ),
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
      reloadStores("users");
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

  return (
    <>
      <Dialog open={open && !newCode} onOpenChange={(next) => !next && !saving && onClose()}>
        <DialogContent size="lg" className="max-w-3xl overflow-hidden" data-testid="staff-modal">
          <DialogHeader>
            <DialogTitle>
              {listed
                ? t("staff.modal_edit_title", "Edit Staff Member")
                : t("staff.modal_create_title", "New Staff Member")}
              <Badge variant={form.isActive ? "success" : "destructive"}>
                {form.isActive ? t("staff.active", "Active") : t("staff.inactive", "Inactive")}
              </Badge>
            </DialogTitle>
            <DialogDescription>
              {t("staff.modal_desc", "Manage login credentials and system access levels.")}
            </DialogDescription>
          </DialogHeader>
          <Tabs
            value={section}
            onValueChange={(next) => setSection(next as Section)}
            className="flex min-h-0 flex-1 flex-col"
          >
            <TabsList className="self-start">
              <TabsTrigger value="details">
                <User className="size-4" aria-hidden="true" />
                {t("staff.login_details", "Login Details")}
              </TabsTrigger>
              <TabsTrigger value="permissions">
                <Shield className="size-4" aria-hidden="true" />
                {t("staff.permissions_tab", "Permissions")}
                <Badge variant="outline" data-testid="permissions-badge">
                  {granted}
                </Badge>
              </TabsTrigger>
              {securityShown ? (
                <TabsTrigger value="security">
                  <KeyRound className="size-4" aria-hidden="true" />
                  {t("staff.security_tab", "Security")}
                </TabsTrigger>
              ) : null}
            </TabsList>
            <div className="-mx-1 min-h-0 flex-1 overflow-y-auto px-1 pb-1">
              <TabsContent value="details">
                <MemberDetails
                  form={form}
                  onChange={set}
                  pin={pin}
                  onPin={setPinText}
                  listed={listed}
                  needsPin={needsPin}
                  lastAdmin={lastAdmin}
                  preview={preview}
                  onPhoto={setPhoto}
                  onRemovePhoto={() => {
                    setPreview(null);
                    setPhoto(listed?.avatar ? null : undefined);
                  }}
                />
              </TabsContent>
              <TabsContent value="permissions" className="flex flex-col gap-3">
                <div>
                  <h4 className="font-semibold">{t("staff.access_control", "Access Control")}</h4>
                  <p className="text-sm text-muted-foreground">
                    {t("staff.access_control_desc", "Define what @{{username}} can see and do", {
                      username: form.username || "user",
                    })}
                  </p>
                </div>
                {form.role === "admin" ? (
                  <Notice>
                    {t(
                      "staff.admin_full_access_help",
                      "Admin role has full access to all features automatically.",
                    )}
                  </Notice>
                ) : null}
                {lastAdmin ? (
                  <Notice>
                    {t(
                      "staff.last_admin_tooltip",
                      "At least one active administrator is required.",
                    )}
                  </Notice>
                ) : null}
                <RoleAccessEditor
                  roleKey={form.roleKey}
                  overrides={form.overrides}
                  roles={roles}
                  onChange={({ roleKey, overrides }) =>
                    set({ roleKey, overrides, role: legacyRoleForKey(roleKey) })
                  }
                />
              </TabsContent>
              {securityShown && listed ? (
                // Kept mounted while the dialog is open: a code just made survives a tab switch.
                <TabsContent value="security" forceMount className="data-[state=inactive]:hidden">
                  <RecoverySection key={opening} member={listed} visible={section === "security"} />
                </TabsContent>
              ) : null}
            </div>
          </Tabs>
          <DialogFooter className="items-center border-t pt-4">
            <small className="text-xs text-muted-foreground sm:me-auto">
              {t("staff.immediate_apply_help", "Changes are applied immediately after saving.")}
            </small>
            <Button variant="outline" disabled={saving} onClick={onClose}>
              {t("common.cancel", "Cancel")}
            </Button>
            <Button loading={saving} data-testid="member-save" onClick={() => void save()}>
              {saving ? t("staff.saving", "Saving...") : t("staff.save_changes", "Save Changes")}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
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
