import { KeyRound, ShieldAlert } from "lucide-react";
import { useRef, useState, type FormEvent } from "react";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  Field,
  Input,
  PasswordInput,
} from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { EmployeePicker } from "./EmployeePicker";
import { MIN_PASSWORD_LENGTH } from "./loginIdentity";
import { formatRecoveryInput, recoveryApi } from "./recoveryApi";
import { DEFAULT_LOCK_MINUTES, terminalLabel } from "./signInForm";
import type { Notify } from "./toast";
import type { StaffUser } from "./usersApi";

type FieldErrors = { user?: string; code?: string; password?: string; confirm?: string };

export function PasswordResetDialog({
  open,
  users,
  chosenName,
  onClose,
  onReset,
  notify,
}: {
  open: boolean;
  users: readonly StaffUser[];
  chosenName: string;
  onClose: () => void;
  onReset: (name: string) => void;
  notify: Notify;
}) {
  const { t } = useTranslation();
  const [name, setName] = useState("");
  const [code, setCode] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [show, setShow] = useState(false);
  const [busy, setBusy] = useState(false);
  const [lockMinutes, setLockMinutes] = useState<number | null>(null);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [wasOpen, setWasOpen] = useState(false);
  const codeRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);

  if (open && !wasOpen) {
    setWasOpen(true);
    setName(users.some((u) => u.name === chosenName) ? chosenName : "");
    setCode("");
    setPassword("");
    setConfirm("");
    setShow(false);
    setBusy(false);
    setLockMinutes(null);
    setErrors({});
  }
  if (!open && wasOpen) setWasOpen(false);

  const shortText = t(
    "home.forgot_error_password_short",
    "Password must be at least 6 characters.",
  );
  const mismatchText = t("home.forgot_error_password_mismatch", "Passwords don't match.");

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (busy || lockMinutes !== null) return;
    const found: FieldErrors = {};
    if (!name) found.user = t("home.forgot_error_no_user", "Choose your name.");
    if (!code.trim()) found.code = t("home.forgot_error_no_code", "Enter your recovery code.");
    if (password.length < MIN_PASSWORD_LENGTH) found.password = shortText;
    if (confirm !== password) found.confirm = mismatchText;
    setErrors(found);
    if (Object.keys(found).length) {
      if (found.code) codeRef.current?.focus();
      else if (found.password || found.confirm) passwordRef.current?.focus();
      return;
    }
    setBusy(true);
    setLockMinutes(null);
    const result = await recoveryApi.recoverPassword({
      username: name,
      recoveryCode: code,
      newPassword: password,
      newPasswordConfirm: confirm,
      terminal: terminalLabel(),
    });
    if (result.ok) {
      notify({
        title: t("home.forgot_success", "Password reset — sign in with your new password."),
      });
      onReset(name);
    } else if (result.error === "locked") {
      setLockMinutes(result.retryAfterMinutes ?? DEFAULT_LOCK_MINUTES);
    } else if (result.error === "password_invalid") {
      setErrors({ password: result.message ?? shortText });
      passwordRef.current?.focus();
    } else if (result.error === "password_mismatch") {
      setErrors({ confirm: mismatchText });
    } else if (result.error === "network") {
      notify({
        title: t("home.error_connection_failed", "Cannot connect to server. Check address."),
        destructive: true,
      });
    } else {
      setErrors({
        code: t("home.forgot_error_invalid", "Username or recovery code is incorrect."),
      });
      codeRef.current?.focus();
    }
    setBusy(false);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent size="sm" data-testid="password-reset-dialog">
        <DialogHeader>
          <DialogTitle>
            <KeyRound className="size-5 text-brand" aria-hidden="true" />
            {t("home.forgot_password_title", "Reset your password")}
          </DialogTitle>
          <DialogDescription>
            {t(
              "home.forgot_password_desc",
              "Use the recovery code your manager gave you. No internet needed.",
            )}
          </DialogDescription>
        </DialogHeader>
        {lockMinutes !== null ? (
          <p
            className="flex items-center gap-2 rounded-lg bg-destructive-soft p-3 text-sm text-destructive"
            role="alert"
          >
            <ShieldAlert className="size-4 shrink-0" aria-hidden="true" />
            {t("home.forgot_error_locked", "Too many attempts. Try again in {{minutes}} minutes.", {
              minutes: lockMinutes,
            })}
          </p>
        ) : null}
        <form className="flex flex-col gap-4" onSubmit={submit} noValidate>
          <Field label={t("home.forgot_select_employee", "Your name")} error={errors.user}>
            <EmployeePicker
              id="reset-user"
              users={users}
              value={name}
              onChange={setName}
              showRole={false}
            />
          </Field>
          <Field label={t("home.forgot_recovery_code", "Recovery code")} error={errors.code}>
            <Input
              id="reset-code"
              ref={codeRef}
              dir="ltr"
              className="font-mono uppercase tracking-[0.2em]"
              autoComplete="one-time-code"
              placeholder={t("home.forgot_recovery_code_placeholder", "XXXX-XXXX-XXXX")}
              value={code}
              onChange={(e) => setCode(formatRecoveryInput(e.target.value))}
            />
          </Field>
          <Field label={t("home.forgot_new_password", "New password")} error={errors.password}>
            <PasswordInput
              id="reset-password"
              ref={passwordRef}
              toggleLabel="show"
              shown={show}
              onShownChange={setShow}
              autoComplete="new-password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </Field>
          <Field
            label={t("home.forgot_confirm_password", "Confirm new password")}
            error={errors.confirm}
          >
            <Input
              id="reset-confirm"
              type={show ? "text" : "password"}
              autoComplete="new-password"
              value={confirm}
              onChange={(e) => setConfirm(e.target.value)}
            />
          </Field>
          <Button
            type="submit"
            size="lg"
            className="w-full"
            loading={busy}
            disabled={lockMinutes !== null}
          >
            {t("home.forgot_submit", "Reset password")}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
