import { Lock } from "lucide-react";
import { useEffect } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation } from "../i18n/translation";
import { Button, EmptyState, Spinner } from "../ui";
import { SETTINGS_PAGE_RIGHTS } from "./settingsTabs";

/** `/settings`: sends a permitted user on to the tabbed page, tells anyone else it is locked. */
export default function SettingsIndexPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { checkAny, isMounted } = usePermission();
  const allowed = checkAny(SETTINGS_PAGE_RIGHTS);

  useEffect(() => {
    if (allowed) navigate("/settings/pos", { replace: true });
  }, [allowed, navigate]);

  if (!isMounted || allowed)
    return (
      <div className="flex min-h-screen flex-col items-center justify-center gap-3" role="status">
        <Spinner size="lg" />
        <p className="text-sm text-muted-foreground">
          {t("settings.loading_pos", "Loading POS Settings...")}
        </p>
      </div>
    );
  return (
    <div className="flex min-h-screen items-center justify-center" data-testid="settings-denied">
      <EmptyState
        icon={<Lock />}
        title={t("settings.access_denied", "Access Denied")}
        description={t("settings.no_permission", "You do not have permission to access settings.")}
        action={<Button onClick={() => navigate(-1)}>{t("common.back", "Back")}</Button>}
      />
    </div>
  );
}
