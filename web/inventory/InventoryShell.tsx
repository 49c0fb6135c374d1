import { Lock } from "lucide-react";
import { useEffect, type ReactNode } from "react";
import { Link, useLocation, useNavigate } from "react-router";
import { usePermission } from "../shell/access/usePermission";
import { BottomNav } from "../shell/header/BottomNav";
import { isRightToLeft, useTranslation } from "../i18n/translation";
import { useSettingsStore } from "../settings/useSettingsStore";
import { BackButton, Button, cn, EmptyState } from "../ui";
import { useInventoryStore } from "./useInventoryStore";

export const INVENTORY_TABS = [
  {
    key: "inventory.nav.dashboard",
    label: "Overview",
    path: "/inventory",
    right: "inventory.view",
  },
  {
    key: "inventory.nav.ingredients",
    label: "Ingredients",
    path: "/inventory/ingredients",
    right: "inventory.view",
  },
  {
    key: "inventory.nav.suppliers",
    label: "Suppliers",
    path: "/inventory/suppliers",
    right: "inventory.view",
  },
  {
    key: "inventory.nav.receive",
    label: "Receive Stock",
    path: "/inventory/receive",
    right: "inventory.receive",
  },
  {
    key: "inventory.nav.count",
    label: "Inventory Count",
    path: "/inventory/count",
    right: "inventory.count",
  },
  {
    key: "inventory.nav.waste",
    label: "Waste",
    path: "/inventory/waste",
    right: "inventory.waste.manage",
  },
  {
    key: "inventory.nav.reports",
    label: "Reports",
    path: "/inventory/reports",
    right: "reports.inventory.view",
  },
] as const;

/** Without `inventory.view`, or with inventory switched off, a blocking screen instead. */
export function InventoryAccessGate({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { check, isMounted } = usePermission();
  const enabled = useSettingsStore((s) => s.inventoryEnabled);
  if (!isMounted) return null;
  if (!check("inventory.view"))
    return (
      <EmptyState
        icon={<Lock />}
        title={t("common.access_denied", "Access Denied")}
        action={<Button onClick={() => navigate("/")}>{t("common.go_back", "Go Back")}</Button>}
      />
    );
  if (!enabled)
    return (
      <div data-testid="inventory-disabled">
        <EmptyState
          title={t("inventory.disabled_title", "Inventory is turned off")}
          description={t(
            "inventory.disabled_desc",
            "Turn on Track Inventory in Settings → General to use inventory features. Your existing data is preserved.",
          )}
          action={
            <div className="flex gap-2">
              <Button onClick={() => navigate("/settings/pos")}>
                {t("inventory.go_to_settings", "Open Settings")}
              </Button>
              <Button variant="outline" onClick={() => navigate("/")}>
                {t("common.go_back", "Go Back")}
              </Button>
            </div>
          }
        />
      </div>
    );
  return <>{children}</>;
}

/** Loads the store and keeps it live while shown, whatever the gate then shows. */
export function useInventoryLive() {
  useEffect(() => {
    void useInventoryStore.getState().fetchAll();
    let close: (() => void) | undefined;
    let gone = false;
    void useInventoryStore
      .getState()
      .subscribe()
      .then((c) => (gone ? c() : (close = c)));
    return () => {
      gone = true;
      close?.();
    };
  }, []);
}

/** The frame of every inventory page: header, tabs by right, the page, the bottom bar. */
export function InventoryShell({ children }: { children: ReactNode }) {
  const { t, language } = useTranslation();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const { check } = usePermission();
  useInventoryLive();
  return (
    <div className="flex min-h-screen flex-col" dir={isRightToLeft(language) ? "rtl" : "ltr"}>
      <InventoryAccessGate>
        <div className="flex items-center gap-3 border-b px-4 py-3">
          <BackButton onClick={() => navigate("/")} label={t("common.go_back", "Go Back")} />
          <div>
            <h1 className="text-lg font-semibold">{t("inventory.hub.title", "Inventory")}</h1>
            <p className="text-sm text-muted-foreground">
              {t("inventory.hub.desc", "Ingredients, stock, waste & reports")}
            </p>
          </div>
        </div>
        <nav
          className="flex gap-1 overflow-x-auto border-b px-4 py-2"
          aria-label={t("inventory.hub.title", "Inventory")}
        >
          {INVENTORY_TABS.filter((tab) => check(tab.right)).map((tab) => (
            <Link
              key={tab.path}
              to={tab.path}
              aria-current={tab.path === pathname ? "page" : undefined}
              className={cn(
                "whitespace-nowrap rounded-md px-3 py-1.5 text-sm hover:bg-muted",
                tab.path === pathname && "bg-primary text-primary-foreground hover:bg-primary",
              )}
            >
              {t(tab.key, tab.label)}
            </Link>
          ))}
        </nav>
        <main className="flex-1 overflow-auto p-4">{children}</main>
      </InventoryAccessGate>
      <BottomNav />
    </div>
  );
}

/** A page's own right, checked inside the frame. */
export function RightGate({ right, children }: { right: string; children: ReactNode }) {
  const { t } = useTranslation();
  const { check, isMounted } = usePermission();
  if (!isMounted) return null;
  if (!check(right))
    return (
      <div className="rounded-md border p-6 text-center text-muted-foreground">
        {t("common.access_denied", "Access Denied")}
      </div>
    );
  return <>{children}</>;
}
