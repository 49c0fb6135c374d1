import { Link } from "react-router";

export function NotFoundPage() {
  return (
    <main className="shell-centred" data-testid="not-found-page">
      <p className="shell-huge">404</p>
      <h1 className="shell-title">Page Not Found</h1>
      <p className="shell-muted">Something went wrong</p>
      <Link className="shell-button" to="/">
        Go Home
      </Link>
    </main>
  );
}
