import { useTranslation } from "./i18n";

export function LoadingPage() {
  const { t } = useTranslation();
  return (
    <div className="shell-loading" role="status" data-testid="loading-page">
      <span className="shell-spinner" aria-hidden="true" />
      {t("common.loading", "Loading...")}
    </div>
  );
}
