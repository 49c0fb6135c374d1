import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../../ui";
import { CentredPage } from "../CentredPage";
import { useTranslation } from "../../i18n/translation";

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
    <div
      className="flex min-h-[400px] flex-col items-center justify-center gap-4 p-6 text-center"
      data-testid="route-error-page"
    >
      <h2 className="text-2xl font-semibold">
        {t("errors.something_went_wrong_title", "Something went wrong!")}
      </h2>
      <Button onClick={reset}>{t("common.try_again", "Try again")}</Button>
    </div>
  );
}

export function AppErrorPage({ reset }: { error?: unknown; reset: () => void }) {
  const { t } = useTranslation();
  return (
    <CentredPage testId="app-error-page">
      <h1 className="text-2xl font-semibold">
        {t("errors.application_error", "Application Error")}
      </h1>
      <p className="text-muted-foreground">
        {t("errors.something_went_wrong", "Something went wrong")}
      </p>
      <Button onClick={reset} className="mt-2">
        {t("common.try_again", "Try again")}
      </Button>
    </CentredPage>
  );
}
