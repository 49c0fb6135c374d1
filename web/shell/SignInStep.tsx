import { SignInForm } from "./access/SignInForm";
import type { GateError } from "./startupGate";

/** Where the sign-in form stands on "/"; the form reloads its staff list whenever `serverVersion` changes. */
export function SignInStep({
  error,
  serverVersion,
}: {
  error: GateError | null;
  serverVersion: number;
}) {
  return (
    <section className="flex flex-col gap-3" data-testid="signin-step">
      <SignInForm serverVersion={serverVersion} gateError={error} />
    </section>
  );
}
