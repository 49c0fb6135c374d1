import { Component, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "../i18n";

type Fallback = (error: unknown, reset: () => void) => ReactNode;

interface BoundaryProps {
  fallback: Fallback;
  /** A change of this value clears a caught error (the route error page on navigation). */
  resetKey?: unknown;
  children: ReactNode;
}

export class ErrorBoundary extends Component<BoundaryProps, { error: unknown; caught: boolean }> {
  state = { error: null as unknown, caught: false };

  static getDerivedStateFromError(error: unknown) {
    return { error, caught: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error(error, info.componentStack);
  }

  componentDidUpdate(previous: BoundaryProps) {
    if (this.state.caught && previous.resetKey !== this.props.resetKey) this.reset();
  }

  reset = () => this.setState({ error: null, caught: false });

  render() {
    return this.state.caught
      ? this.props.fallback(this.state.error, this.reset)
      : this.props.children;
  }
}

export function RouteErrorPage({ reset }: { error?: unknown; reset: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="route-error" data-testid="route-error-page">
      <h2 className="shell-title">
        {t("errors.something_went_wrong_title", "Something went wrong!")}
      </h2>
      <button type="button" className="shell-button" onClick={reset}>
        {t("common.try_again", "Try again")}
      </button>
    </div>
  );
}

export function AppErrorPage({ reset }: { error?: unknown; reset: () => void }) {
  const { t } = useTranslation();
  return (
    <main className="shell-centred" data-testid="app-error-page">
      <h1 className="shell-title">{t("errors.application_error", "Application Error")}</h1>
      <p className="shell-muted">{t("errors.something_went_wrong", "Something went wrong")}</p>
      <button type="button" className="shell-button" onClick={reset}>
        {t("common.try_again", "Try again")}
      </button>
    </main>
  );
}
