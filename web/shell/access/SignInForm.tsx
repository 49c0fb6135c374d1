import { Info } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { Button, Field, FormMessage, PasswordInput } from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { markStartScreenDrawn } from "../perf";
import { EmployeePicker } from "./EmployeePicker";
import { loginIdentity } from "./loginIdentity";
import { PasswordResetDialog } from "./PasswordResetDialog";
import { RecoveryNoticeDialog } from "./RecoveryNoticeDialog";
import { recoveryApi } from "./recoveryApi";
import { SESSION_INVALID, takeBlockReason } from "./sessionGuard";
import { LANDING_ROUTE, showsDefaultAdminHint, takeActiveUsers } from "./signInForm";
import { toastNotify, type Notify } from "./toast";
import type { StaffUser } from "./usersApi";
import { useUserStore } from "./userStore";

type ErrorText = { key: string; fallback: string } | null;

/** The sign-in form of "/"; it reloads its staff list whenever `serverVersion` changes. */
export function SignInForm({
  serverVersion,
  gateError = null,
  notify = toastNotify,
}: {
  serverVersion: number;
  gateError?: ErrorText;
  notify?: Notify;
}) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const login = useUserStore((s) => s.login);
  const pendingNotice = useUserStore((s) => s.pendingRecoveryNotice);
  const clearRecoveryNotice = useUserStore((s) => s.clearRecoveryNotice);
  const [users, setUsers] = useState<StaffUser[]>([]);
  const [loadingUsers, setLoadingUsers] = useState(false);
  const [name, setName] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState<ErrorText>(gateError);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<typeof pendingNotice>(null);
  const [resetOpen, setResetOpen] = useState(false);
  // The sign-in screen is usable once its staff list has come in the first time.
  const [listed, setListed] = useState(false);

  useEffect(() => {
    if (listed) markStartScreenDrawn();
  }, [listed]);

  useEffect(() => {
    if (takeBlockReason() === SESSION_INVALID)
      setError({
        key: "home.error_session_expired",
        fallback: "Your session ended. Please sign in again.",
      });
  }, []);

  useEffect(() => {
    if (gateError) setError(gateError);
  }, [gateError]);

  useEffect(() => {
    let live = true;
    setLoadingUsers(true);
    void takeActiveUsers().then((list) => {
      if (!live) return;
      if (list) setUsers(list);
      setLoadingUsers(false);
      setListed(true);
    });
    return () => {
      live = false;
    };
  }, [serverVersion]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!name || !password) {
      setError({
        key: "home.error_missing_credentials",
        fallback: "Please enter both username and password",
      });
      return;
    }
    setBusy(true);
    setError(null);
    try {
      if (await login(loginIdentity(name), password.trim())) {
        const waiting = useUserStore.getState().pendingRecoveryNotice;
        if (waiting) setNotice(waiting);
        else navigate(LANDING_ROUTE);
      } else {
        setError({
          key: "home.error_invalid_credentials",
          fallback: "Invalid username, password or host",
        });
      }
    } catch {
      setError({
        key: "home.error_connection_failed",
        fallback: "Cannot connect to server. Check address.",
      });
    }
    setBusy(false);
  };

  const acknowledge = () => {
    recoveryApi.ackRegenerationNotice();
    clearRecoveryNotice();
    setNotice(null);
    navigate(LANDING_ROUTE);
  };

  // The dialogs sit beside the form: a portal still bubbles React events, and the reset dialog's
  // own form must not submit the sign-in.
  return (
    <>
      <form className="flex w-full flex-col gap-4" onSubmit={submit} data-testid="signin-form">
        <h2 className="text-center text-2xl font-semibold">{t("home.signin", "Sign In")}</h2>
        <Field label={t("home.username", "Username")}>
          <EmployeePicker
            id="signin-user"
            users={users}
            value={name}
            onChange={setName}
            loading={loadingUsers}
          />
        </Field>
        <Field label={t("home.password", "Password")}>
          <PasswordInput
            id="signin-password"
            toggleLabel="show password"
            required
            autoComplete="current-password"
            placeholder={t("home.password_placeholder", "Enter password")}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </Field>

        {error ? (
          <FormMessage className="text-center">{t(error.key, error.fallback)}</FormMessage>
        ) : null}

        <Button type="submit" size="lg" className="w-full" loading={busy}>
          {t("home.login", "Login")}
        </Button>
        <Button
          variant="link"
          className="self-center"
          onClick={() => {
            setError(null);
            setResetOpen(true);
          }}
        >
          {t("home.forgot_password", "Forgot password?")}
        </Button>

        {showsDefaultAdminHint(users) ? (
          <p className="flex items-center gap-2 text-sm text-muted-foreground">
            <Info className="size-4 shrink-0" aria-hidden="true" />
            {t(
              "home.default_admin_hint",
              "First start: sign in with the administrator account “admin”.",
            )}
          </p>
        ) : null}
      </form>
      <PasswordResetDialog
        open={resetOpen}
        users={users}
        chosenName={name}
        notify={notify}
        onClose={() => setResetOpen(false)}
        onReset={(resetName) => {
          setName(resetName);
          setPassword("");
          setError(null);
          setResetOpen(false);
        }}
      />
      <RecoveryNoticeDialog notice={notice} onAcknowledge={acknowledge} />
    </>
  );
}
