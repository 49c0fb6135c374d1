import { useEffect, type ComponentType, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation } from "../i18n/translation";
import { useSettingsStore } from "../settings/useSettingsStore";
import { EmptyState, Spinner } from "../ui";

/** Retail pages exist only while the ERP is on; a permission, when given, is checked next. */
export function ErpRouteGuard({
  permission,
  children,
}: {
  permission?: string;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const erpEnabled = useSettingsStore((s) => s.erpEnabled);
  const settingsLoaded = useSettingsStore((s) => s.settingsLoaded);
  const { check, isMounted } = usePermission();
  const off = settingsLoaded && !erpEnabled;
  useEffect(() => {
    if (off) navigate("/pos", { replace: true });
  }, [off, navigate]);

  if (!settingsLoaded || !isMounted)
    return (
      <div className="flex min-h-[50vh] items-center justify-center">
        <Spinner size="lg" />
      </div>
    );
  if (off) return null;
  if (permission && !check(permission))
    return (
      <div
        className="flex min-h-[50vh] items-center justify-center"
        data-testid="erp-access-denied"
      >
        <EmptyState
          title={t("common.access_denied", "Access Denied")}
          description={t(
            "common.access_denied_desc",
            "You do not have permission to open this screen.",
          )}
        />
      </div>
    );
  return <>{children}</>;
}

/**
 * A retail page as the router mounts it: the layout's guard tests the ERP switch, the page's own
 * guard its permission.
 */
export function erpPage(permission: string, Screen: ComponentType): ComponentType {
  return function ErpPage() {
    return (
      <ErpRouteGuard>
        <ErpRouteGuard permission={permission}>
          <Screen />
        </ErpRouteGuard>
      </ErpRouteGuard>
    );
  };
}
