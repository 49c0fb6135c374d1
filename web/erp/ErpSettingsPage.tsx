import type { ReactNode } from "react";
import { useNavigate } from "react-router";
import { recordDate } from "../shell/recordFields";
import { usePermission } from "../shell/access/usePermission";
import { useTranslation } from "../i18n/translation";
import { DATE_AND_TIME, useFormatters } from "../format";

import { useSettingsStore } from "../settings/useSettingsStore";
import {
  Callout,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  PageHeader,
  Spinner,
  Switch,
  cn,
} from "../ui";

function SettingLine(props: {
  title: string;
  description: string;
  dimmed?: boolean;
  children: ReactNode;
}) {
  return (
    <div
      className={cn("flex items-center justify-between gap-4 py-3", props.dimmed && "opacity-60")}
    >
      <div>
        <p className="font-medium">{props.title}</p>
        <p className="text-sm text-muted-foreground">{props.description}</p>
      </div>
      {props.children}
    </div>
  );
}

/** /settings/erp: the business-wide switch of the retail catalogue and till. */
export default function ErpSettingsPage() {
  const { t } = useTranslation();
  const { formatDate } = useFormatters();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const settingsLoaded = useSettingsStore((s) => s.settingsLoaded);
  const erpEnabled = useSettingsStore((s) => s.erpEnabled);
  const activatedAt = useSettingsStore((s) => s.erpActivatedAt);
  const setErpEnabled = useSettingsStore((s) => s.setErpEnabled);

  if (!isMounted || !settingsLoaded)
    return (
      <div className="flex min-h-screen items-center justify-center">
        <Spinner size="lg" />
      </div>
    );
  const mayManage = check("erp.settings.manage");
  const activated = recordDate(activatedAt);

  return (
    <main className="mx-auto flex max-w-3xl flex-col gap-4 p-gutter" data-testid="erp-settings">
      <PageHeader
        title={t("erp.settings.title", "ERP Platform")}
        subtitle={t(
          "erp.settings.subtitle",
          "Configuration for the ERP catalog, retail checkout and inventory",
        )}
        onBack={() => navigate("/settings/pos")}
      />
      {!mayManage && (
        <Callout tone="warning" role="status">
          <p className="font-medium">
            {t("erp.settings.read_only", "You can view these settings but not change them")}
          </p>
          <p className="text-sm">
            {t(
              "erp.settings.read_only_desc",
              "Managing ERP settings requires the “Manage ERP Settings” permission.",
            )}
          </p>
        </Callout>
      )}
      <Card>
        <CardHeader>
          <CardTitle>{t("erp.settings.group.platform", "Platform")}</CardTitle>
          <CardDescription>
            {t("erp.settings.group.platform_desc", "Turn the ERP on or off for this business.")}
          </CardDescription>
        </CardHeader>
        <CardContent className="flex flex-col divide-y divide-border">
          <SettingLine
            dimmed={!mayManage}
            title={t("erp.enable", "Enable ERP Platform")}
            description={t(
              "erp.enable_desc",
              "Enable the ERP Product Master and Retail POS — a separate catalog and checkout for retail goods, independent of the restaurant menu. Existing data is preserved when off.",
            )}
          >
            <Switch
              checked={erpEnabled}
              disabled={!mayManage}
              onCheckedChange={(on) => void setErpEnabled(on)}
              aria-label={t("erp.enable", "Enable ERP Platform")}
              data-testid="erp-switch"
            />
          </SettingLine>
          {erpEnabled && activatedAt && (
            <SettingLine
              title={t("erp.settings.activated_at", "Activated")}
              description={t(
                "erp.settings.activated_at_desc",
                "When the ERP was first switched on. Recorded automatically.",
              )}
            >
              <span className="text-sm" data-testid="erp-activated-at">
                {activated ? formatDate(activated, DATE_AND_TIME) : activatedAt}
              </span>
            </SettingLine>
          )}
        </CardContent>
      </Card>
    </main>
  );
}
