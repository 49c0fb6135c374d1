import { useTranslation } from "./i18n";
import type { GateError } from "./startupGate";

/**
 * Where the sign-in form stands on "/". The form itself (user list, password, recovery) comes
 * with the access work; it reloads its user list whenever `serverVersion` changes.
 */
export function SignInStep({ error }: { error: GateError | null; serverVersion: number }) {
  const { t } = useTranslation();
  return (
    <section className="gate-signin" data-testid="signin-step">
      <h2 className="gate-title">{t("home.signin", "Sign In")}</h2>
      {error ? (
        <p className="gate-invalid" role="alert">
          {t(error.key, error.fallback)}
        </p>
      ) : null}
    </section>
  );
}
