import { Link } from "react-router";
import { Button } from "../ui";
import { CentredPage } from "./CentredPage";
import { useTranslation } from "../i18n/translation";

export function NotFoundPage() {
  const { t } = useTranslation();
  return (
    <CentredPage testId="not-found-page">
      <p className="text-8xl font-bold leading-none">{t("errors.404", "404")}</p>
      <h1 className="text-2xl font-semibold">{t("errors.page_not_found", "Page Not Found")}</h1>
      <p className="text-muted-foreground">
        {t("errors.something_went_wrong", "Something went wrong")}
      </p>
      <Button asChild className="mt-2">
        <Link to="/">{t("common.go_home", "Go Home")}</Link>
      </Button>
    </CentredPage>
  );
}
