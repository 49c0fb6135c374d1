import { Save, Wand2 } from "lucide-react";
import { Suspense, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { useUserStore } from "../shell/access/userStore";
import { BottomNav } from "../shell/header/BottomNav";
import { useTranslation } from "../i18n/translation";
import { toast } from "../shell/providers/toast";
import { Button, cn, focusRing, PageHeader, ScrollArea, Spinner, Tooltip } from "../ui";
import { FirstTimeSetupGate } from "./setup/FirstTimeSetupGate";
import { useSetupWizardStore } from "./setup/useSetupWizardStore";
import { SETTINGS_SECTIONS } from "./settingsSections";
import { availableTabs, CLEAR_DB_RIGHT, SETTINGS_PAGE_RIGHTS, shownTab } from "./settingsTabs";
import { useSettingsStore } from "./useSettingsStore";

export const SAVE_CONFIRM_MS = 800;

/** `/settings/pos`: the tab list, the active tab's section, and a Save that only confirms. */
export default function PosSettingsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const { check, checkAny, isMounted } = usePermission();
  const role = useUserStore((s) => s.currentUser?.role);
  const openWizard = useSetupWizardStore((s) => s.open);
  const allowed = checkAny(SETTINGS_PAGE_RIGHTS);
  const tabs = useMemo(() => availableTabs(role === "admin", check(CLEAR_DB_RIGHT)), [role, check]);
  const requested = params.get("tab");
  const [active, setActive] = useState(requested ?? "business");
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  useEffect(() => {
    if (isMounted && !allowed) navigate("/pos");
  }, [isMounted, allowed, navigate]);

  useEffect(() => {
    if (requested && tabs.some((tab) => tab.id === requested)) setActive(requested);
  }, [requested, tabs]);

  if (!isMounted || !allowed) return null;

  const choose = (id: string) => {
    setActive(id);
    setParams({ tab: id }, { replace: true });
  };

  const confirmSave = () => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    // Each change is written as it is made; the mark waits for those writes and shows only
    // when the server took them all (a refusal has its own toast).
    const settled = useSettingsStore.getState().settleWrites();
    setTimeout(() => {
      void settled.then((ok) => {
        savingRef.current = false;
        setSaving(false);
        if (!ok) return;
        toast({
          title: t("common.success", "Success"),
          description: t("settings.saved_msg", "✓ Saved"),
        });
      });
    }, SAVE_CONFIRM_MS);
  };

  const shown = shownTab(active, tabs);
  const Section = SETTINGS_SECTIONS[shown] ?? SETTINGS_SECTIONS.business;

  return (
    <div className="flex min-h-screen flex-col bg-muted/40" data-testid="settings-page">
      <FirstTimeSetupGate />
      <PageHeader
        title={t("settings.pos_settings", "POS Settings")}
        subtitle={t("settings.manage_pos_config", "Manage POS Configuration")}
        onBack={() => navigate(-1)}
        actions={
          <>
            <Tooltip content={t("setup.relaunch_desc", "Reopen the guided first-time setup.")}>
              <Button variant="outline" onClick={openWizard} data-testid="run-setup-wizard">
                <Wand2 aria-hidden="true" />
                {t("setup.relaunch", "Run Setup Wizard")}
              </Button>
            </Tooltip>
            <Button onClick={confirmSave} disabled={saving} data-testid="settings-save">
              <Save aria-hidden="true" />
              {saving ? t("common.saving", "Saving...") : t("common.save", "Save")}
            </Button>
          </>
        }
      />
      <div className="flex flex-1 flex-col gap-4 px-gutter pb-gutter md:flex-row">
        <nav
          aria-label={t("settings.tab_list_label", "Settings sections")}
          className="md:w-60 md:shrink-0"
        >
          <ScrollArea horizontal className="md:h-[calc(100vh-11rem)]">
            <ul className="flex gap-1 md:flex-col" role="tablist" aria-orientation="vertical">
              {tabs.map((tab) => {
                const selected = tab.id === active && shown === active;
                const Icon = tab.icon;
                return (
                  <li key={tab.id}>
                    <button
                      type="button"
                      role="tab"
                      aria-selected={selected}
                      data-tab={tab.id}
                      onClick={() => choose(tab.id)}
                      className={cn(
                        "flex w-full items-center gap-2 whitespace-nowrap rounded-lg px-3 py-2 text-start text-sm hover:bg-accent",
                        selected && "bg-primary text-primary-foreground hover:bg-primary/90",
                        focusRing,
                      )}
                    >
                      <Icon className="size-4 shrink-0" aria-hidden="true" />
                      {t(tab.labelKey, tab.label)}
                    </button>
                  </li>
                );
              })}
            </ul>
          </ScrollArea>
        </nav>
        <main className="min-w-0 flex-1" data-testid={`settings-section-${shown}`}>
          <Suspense
            fallback={
              <div className="flex justify-center p-8">
                <Spinner />
              </div>
            }
          >
            <Section />
          </Suspense>
        </main>
      </div>
      <BottomNav />
    </div>
  );
}
