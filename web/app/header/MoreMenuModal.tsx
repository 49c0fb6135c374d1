import {
  BarChart3,
  Bell,
  Bike,
  Boxes,
  Calendar,
  ChefHat,
  FileText,
  Folder,
  List,
  Monitor,
  Package,
  Plus,
  Receipt,
  ScanLine,
  Settings,
  Shield,
  SlidersHorizontal,
  Tag,
  UserCheck,
  Users,
  UtensilsCrossed,
  Wallet,
} from "lucide-react";
import { Link, useNavigate } from "react-router";
import { CashSessionDialog } from "../../cash-management/shift/CashSessionDialog";
import { SHIFT_RIGHTS } from "../../cash-management/shift/shiftRights";
import { useSettingsStore } from "../../settings/useSettingsStore";
import {
  Button,
  cn,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  focusRing,
} from "../../ui";
import { usePermission } from "../../shell/access/usePermission";
import { useUserStore } from "../../shell/access/userStore";
import { useTranslation } from "../../i18n/translation";
import { tileDestination, visibleMoreGroups, type MoreTile } from "../../shell/header/navigation";
import { SignOutButton } from "../../shell/header/SignOutButton";
import { useModalStore } from "../../shell/header/useModalStore";

const ICONS: Record<string, typeof Users> = {
  users: Users,
  utensils: UtensilsCrossed,
  plus: Plus,
  boxes: Boxes,
  package: Package,
  scan: ScanLine,
  folder: Folder,
  "user-check": UserCheck,
  bike: Bike,
  calendar: Calendar,
  tag: Tag,
  monitor: Monitor,
  chef: ChefHat,
  list: List,
  bell: Bell,
  chart: BarChart3,
  file: FileText,
  wallet: Wallet,
  receipt: Receipt,
  shield: Shield,
  settings: Settings,
  sliders: SlidersHorizontal,
};

const tileClass = cn(
  "flex items-start gap-2.5 rounded-xl border bg-card p-3 text-start transition-colors hover:border-primary",
  focusRing,
);

/**
 * The More dialog: every other screen the user may open, and the log-out. It also hosts the
 * cash-session dialog (`isCashDrawerModalOpen` of useModalStore), which has a root of its own.
 */
export function MoreMenuModal() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const open = useModalStore((s) => s.isMoreModalOpen);
  const close = useModalStore((s) => s.closeMoreModal);
  const shiftOpen = useModalStore((s) => s.isCashDrawerModalOpen);
  const openShift = useModalStore((s) => s.openCashDrawerModal);
  const closeShift = useModalStore((s) => s.closeCashDrawerModal);
  const logout = useUserStore((s) => s.logout);
  const inventoryEnabled = useSettingsStore((s) => s.inventoryEnabled);
  const erpEnabled = useSettingsStore((s) => s.erpEnabled);
  const { check } = usePermission();
  const groups = visibleMoreGroups(check, { inventoryEnabled, erpEnabled });

  const tileBody = (tile: MoreTile) => {
    const Icon = ICONS[tile.icon] ?? Settings;
    return (
      <>
        <span
          className="inline-flex size-10 shrink-0 items-center justify-center rounded-lg bg-brand-soft text-brand"
          aria-hidden="true"
        >
          <Icon className="size-[22px]" />
        </span>
        <span className="flex min-w-0 flex-col">
          <span className="text-sm font-semibold">
            {tile.labelKey ? t(tile.labelKey, tile.label) : tile.label}
          </span>
          <span className="text-xs text-muted-foreground">
            {tile.descKey ? t(tile.descKey, tile.desc) : tile.desc}
          </span>
        </span>
      </>
    );
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent
        size="xl"
        className="w-[96vw] max-w-[96vw] gap-0 overflow-hidden p-0 sm:w-[56rem]"
        data-testid="more-menu"
      >
        <DialogHeader className="border-b px-5 py-4">
          <DialogTitle className="text-xl">{t("more.title", "Menu & Settings")}</DialogTitle>
          <DialogDescription>{t("more.desc", "Manage your store operations")}</DialogDescription>
        </DialogHeader>
        <div className="flex min-h-0 flex-1 flex-col gap-5 overflow-y-auto px-5 py-4">
          {groups.map((group) => (
            <section key={group.id}>
              <h3 className="mb-3 flex items-center gap-3 text-xs font-semibold uppercase tracking-wider text-muted-foreground">
                <span>{t(group.headingKey, group.heading)}</span>
                <span className="h-px flex-1 bg-border" aria-hidden="true" />
              </h3>
              <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 md:grid-cols-4">
                {group.tiles.map((tile) =>
                  tile.settingsTab ? (
                    <button
                      key={tile.id}
                      type="button"
                      className={tileClass}
                      onClick={() => {
                        close();
                        navigate(tileDestination(tile));
                      }}
                    >
                      {tileBody(tile)}
                    </button>
                  ) : (
                    <Link
                      key={tile.id}
                      to={tileDestination(tile)}
                      className={tileClass}
                      onClick={close}
                    >
                      {tileBody(tile)}
                    </Link>
                  ),
                )}
              </div>
            </section>
          ))}
        </div>
        <div className="flex items-center justify-between border-t px-5 py-3">
          <span className="inline-flex items-center gap-2 text-sm text-success">
            <span className="size-2 animate-pulse rounded-full bg-success" aria-hidden="true" />
            {t("more.system_online", "System Online")}
          </span>
          {SHIFT_RIGHTS.some((right) => check(right)) ? (
            <Button
              variant="outline"
              className="ms-auto me-2"
              onClick={openShift}
              data-testid="more-cash-shift"
            >
              <Wallet className="size-4" aria-hidden="true" />
              {t("cash_status", "Cash Status")}
            </Button>
          ) : null}
          <SignOutButton
            label={t("more.logout", "Log Out")}
            onClick={() => {
              // The session guard returns the window to "/" once the user is gone.
              logout();
              close();
            }}
          />
        </div>
      </DialogContent>
      <CashSessionDialog
        open={shiftOpen}
        onOpenChange={(next) => (next ? openShift() : closeShift())}
      />
    </Dialog>
  );
}
