import { Spinner } from "../ui";
import { useTranslation } from "../i18n/translation";

export function LoadingPage() {
  const { t } = useTranslation();
  return (
    <div
      className="flex min-h-[200px] items-center justify-center gap-2 text-muted-foreground"
      role="status"
      data-testid="loading-page"
    >
      <Spinner />
      {t("common.loading", "Loading...")}
    </div>
  );
}
