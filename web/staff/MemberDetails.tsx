import { Camera, Trash2 } from "lucide-react";
import { useRef, type ReactNode } from "react";
import type { StaffUser } from "../shell/access/usersApi";
import { useTranslation } from "../i18n/translation";
import { Button, Field, FormMessage, Input, PasswordInput, Select, Switch } from "../ui";
import { Avatar } from "./Avatar";
import { LEGACY_ROLES, normaliseUsername, pinDigits, type MemberForm } from "./staffRules";

function Block({ legend, children }: { legend: ReactNode; children: ReactNode }) {
  return (
    <fieldset className="flex min-w-0 flex-col gap-3 rounded-lg border p-4">
      <legend className="px-1 text-sm font-semibold">{legend}</legend>
      {children}
    </fieldset>
  );
}

/** The member dialog's first section: photo, login name, base role, password, PIN and status. */
export function MemberDetails({
  form,
  onChange,
  pin,
  onPin,
  listed,
  needsPin,
  lastAdmin,
  preview,
  onPhoto,
  onRemovePhoto,
}: {
  form: MemberForm;
  onChange: (patch: Partial<MemberForm>) => void;
  pin: string;
  onPin: (pin: string) => void;
  /** The member being edited; absent for a new one. */
  listed?: StaffUser;
  needsPin: boolean;
  lastAdmin: boolean;
  preview: string | null;
  onPhoto: (file: File) => void;
  onRemovePhoto: () => void;
}) {
  const { t } = useTranslation();
  const fileRef = useRef<HTMLInputElement>(null);
  const pickPhoto = () => fileRef.current?.click();
  const roleOptions = LEGACY_ROLES.map((role) => ({
    value: role,
    label: t(`staff.role_${role}`, role),
  }));
  return (
    <div className="flex flex-col gap-5">
      <div className="flex items-center gap-4">
        <span className="relative">
          <Avatar size="lg" name={form.username || "U"} photo={preview} />
          <button
            type="button"
            className="absolute -bottom-1 -end-1 rounded-full border-2 border-background bg-brand p-1.5 text-brand-foreground hover:bg-brand/90"
            aria-label={t("staff.change_photo", "Change photo")}
            onClick={pickPhoto}
          >
            <Camera className="size-3.5" aria-hidden="true" />
          </button>
        </span>
        {preview ? (
          <Button
            variant="ghost"
            size="icon"
            className="size-control-sm text-destructive hover:text-destructive"
            aria-label={t("common.delete", "Delete")}
            onClick={onRemovePhoto}
          >
            <Trash2 className="size-4" aria-hidden="true" />
          </Button>
        ) : null}
        <div className="flex min-w-0 flex-col items-start">
          <strong className="max-w-full truncate font-semibold">
            <bdi>@{form.username || t("common.user", "User").toLowerCase()}</bdi>
          </strong>
          <span className="text-sm text-muted-foreground">
            {t(`staff.role_name_${form.role}`, form.role)}
          </span>
          <Button variant="link" size="sm" onClick={pickPhoto}>
            {t("staff.change_photo", "Change photo")}
          </Button>
        </div>
        <input
          ref={fileRef}
          type="file"
          accept="image/*"
          hidden
          onChange={(e) => {
            const file = e.target.files?.[0];
            if (file) onPhoto(file);
            e.target.value = "";
          }}
        />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field label={t("staff.username", "Username *")}>
          <Input
            data-testid="member-username"
            placeholder={t("staff.username_placeholder", "e.g. sarah")}
            value={form.username}
            onChange={(e) => onChange({ username: normaliseUsername(e.target.value) })}
          />
        </Field>
        <Field
          label={t("staff.role_access", "Role & Access")}
          hint={t("staff.role_help", "Admin has full access. Custom allows specific permissions.")}
        >
          <Select
            data-testid="member-role"
            placeholder={t("staff.select_role", "Select a role")}
            options={roleOptions}
            value={LEGACY_ROLES.includes(form.role as never) ? form.role : "custom"}
            onValueChange={(role) =>
              onChange({ role, roleKey: role === "custom" ? "" : role, overrides: {} })
            }
          />
        </Field>
      </div>
      <Block
        legend={
          listed
            ? t("staff.change_password_title", "Change Password")
            : t("staff.set_password_title", "Set Password")
        }
      >
        <div className="grid gap-4 sm:grid-cols-2">
          <Field label={t("staff.password", "Password")}>
            <PasswordInput
              data-testid="member-password"
              autoComplete="new-password"
              toggleLabel={t("staff.password", "Password")}
              placeholder={
                listed
                  ? t("staff.password_placeholder_edit", "Leave blank to keep current")
                  : t("staff.password_placeholder_new", "Min. 8 characters")
              }
              value={form.password}
              onChange={(e) => onChange({ password: e.target.value })}
            />
          </Field>
          <Field label={t("staff.confirm_password", "Confirm Password")}>
            <PasswordInput
              data-testid="member-confirm-password"
              autoComplete="new-password"
              toggleLabel={t("staff.confirm_password", "Confirm Password")}
              placeholder={t("staff.confirm_password_placeholder", "Repeat the password")}
              value={form.confirmPassword}
              onChange={(e) => onChange({ confirmPassword: e.target.value })}
            />
          </Field>
        </div>
      </Block>
      <Block
        legend={
          <>
            {t("staff.security_pin_title", "Cash Drawer Security PIN")}
            {needsPin ? " *" : ""}
          </>
        }
      >
        <FormMessage tone="hint">
          {listed && !needsPin
            ? t(
                "staff.security_pin_help_edit",
                "4–8 digits, required to open the cash drawer. Leave blank to keep the current PIN.",
              )
            : t(
                "staff.security_pin_help_new",
                "4–8 digits, required to open the cash drawer without a sale.",
              )}
        </FormMessage>
        <PasswordInput
          data-testid="member-pin"
          className="sm:max-w-xs"
          autoComplete="new-password"
          inputMode="numeric"
          aria-label={t("staff.security_pin_title", "Cash Drawer Security PIN")}
          toggleLabel={t("staff.security_pin_title", "Cash Drawer Security PIN")}
          placeholder={needsPin ? t("staff.security_pin_placeholder", "4–8 digits") : "••••"}
          value={pin}
          onChange={(e) => onPin(pinDigits(e.target.value))}
        />
      </Block>
      <div className="flex items-center justify-between gap-4 rounded-lg border p-4">
        <div className="flex flex-col gap-0.5">
          <strong className="text-sm font-semibold">
            {t("staff.account_status", "Account Status")}
          </strong>
          <span className="text-sm text-muted-foreground">
            {lastAdmin
              ? t("staff.last_admin_tooltip", "At least one active administrator is required.")
              : t("staff.status_help", "Disable to temporarily block access")}
          </span>
        </div>
        <Switch
          data-testid="member-active"
          aria-label={t("staff.account_status", "Account Status")}
          checked={form.isActive}
          disabled={lastAdmin}
          onCheckedChange={(isActive) => onChange({ isActive })}
        />
      </div>
    </div>
  );
}
