export function LoadingPage() {
  return (
    <div className="shell-loading" role="status" data-testid="loading-page">
      <span className="shell-spinner" aria-hidden="true" />
      Loading...
    </div>
  );
}
