import { Link } from "react-router";
import { useTranslation } from "./i18n";

export function NotFoundPage() {
  const { t } = useTranslation();
  return (
    <main className="shell-centred" data-testid="not-found-page">
      <p className="shell-huge">{t("errors.404", "404")}</p>
      <h1 className="shell-title">{t("errors.page_not_found", "Page Not Found")}</h1>
      <p className="shell-muted">{t("errors.something_went_wrong", "Something went wrong")}</p>
      <Link className="shell-button" to="/">
        {t("common.go_home", "Go Home")}
      </Link>
    </main>
  );
}
