import { Eye, EyeOff, Info, Loader2 } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "../i18n";
import { EmployeePicker } from "./EmployeePicker";
import { loginIdentity } from "./loginIdentity";
import { PasswordResetDialog } from "./PasswordResetDialog";
import { RecoveryNoticeDialog } from "./RecoveryNoticeDialog";
import { recoveryApi } from "./recoveryApi";
import { SESSION_INVALID, takeBlockReason } from "./sessionGuard";
import { LANDING_ROUTE, loadActiveUsers, showsDefaultAdminHint } from "./signInForm";
import { consoleNotify, type Notify } from "./toast";
import type { StaffUser } from "./usersApi";
import { useUserStore } from "./userStore";
import "./access.css";

type ErrorText = { key: string; fallback: string } | null;

/** The sign-in form of "/"; it reloads its staff list whenever `serverVersion` changes. */
export function SignInForm({
  serverVersion,
  gateError = null,
  notify = consoleNotify,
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
  const [showPassword, setShowPassword] = useState(false);
  const [error, setError] = useState<ErrorText>(gateError);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<typeof pendingNotice>(null);
  const [resetOpen, setResetOpen] = useState(false);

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
    void loadActiveUsers().then((list) => {
      if (!live) return;
      if (list) setUsers(list);
      setLoadingUsers(false);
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

  return (
    <form className="access-signin" onSubmit={submit} data-testid="signin-form">
      <h2 className="gate-title">{t("home.signin", "Sign In")}</h2>
      <label htmlFor="signin-user">{t("home.username", "Username")}</label>
      <EmployeePicker
        id="signin-user"
        users={users}
        value={name}
        onChange={setName}
        loading={loadingUsers}
      />

      <label htmlFor="signin-password">{t("home.password", "Password")}</label>
      <div className="access-password">
        <input
          id="signin-password"
          className="access-input"
          type={showPassword ? "text" : "password"}
          required
          autoComplete="current-password"
          placeholder={t("home.password_placeholder", "Enter password")}
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
        <button
          type="button"
          aria-label="show password"
          onClick={() => setShowPassword(!showPassword)}
        >
          {showPassword ? <EyeOff aria-hidden="true" /> : <Eye aria-hidden="true" />}
        </button>
      </div>

      {error ? (
        <p className="access-error" role="alert">
          {t(error.key, error.fallback)}
        </p>
      ) : null}

      <button type="submit" className="access-primary" disabled={busy}>
        {busy ? <Loader2 className="access-spin" aria-hidden="true" /> : null}
        {t("home.login", "Login")}
      </button>
      <button
        type="button"
        className="access-link"
        onClick={() => {
          setError(null);
          setResetOpen(true);
        }}
      >
        {t("home.forgot_password", "Forgot password?")}
      </button>

      {showsDefaultAdminHint(users) ? (
        <p className="access-hint">
          <Info aria-hidden="true" />
          {t(
            "home.default_admin_hint",
            "Sign in as admin with the initial password set when this installation was prepared.",
          )}
        </p>
      ) : null}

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
    </form>
  );
}
