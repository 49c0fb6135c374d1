import { Lock } from "lucide-react";
import { useNavigate } from "react-router";
import { useTranslation } from "../i18n/translation";
import { Button, EmptyState } from "../ui";

/** What a reports screen shows a member without the right to view it. */
export function ReportsDenied({ testId }: { testId?: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div className="flex min-h-screen items-center justify-center" data-testid={testId}>
      <EmptyState
        icon={<Lock />}
        title={t("reports.access_denied", "Access Denied")}
        description={t("reports.no_permission_view", "You do not have permission to view reports.")}
        action={<Button onClick={() => navigate(-1)}>{t("common.back", "Back")}</Button>}
      />
    </div>
  );
}
