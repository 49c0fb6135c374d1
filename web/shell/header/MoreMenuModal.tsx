import * as Dialog from "@radix-ui/react-dialog";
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
  LogOut,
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
  X,
} from "lucide-react";
import { Link, useNavigate } from "react-router";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { usePermission } from "../access/usePermission";
import { useUserStore } from "../access/userStore";
import { useTranslation } from "../i18n";
import { tileDestination, visibleMoreGroups, type MoreTile } from "./navigation";
import { useModalStore } from "./useModalStore";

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

/**
 * The More dialog: every other screen the user may open, and the log-out. It also hosts the
 * cash-session dialog (`isCashDrawerModalOpen` of useModalStore); that dialog belongs to the
 * cash registers' work and is mounted here, beside this one, when it lands.
 */
export function MoreMenuModal() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const open = useModalStore((s) => s.isMoreModalOpen);
  const close = useModalStore((s) => s.closeMoreModal);
  const logout = useUserStore((s) => s.logout);
  const inventoryEnabled = useSettingsStore((s) => s.inventoryEnabled);
  const erpEnabled = useSettingsStore((s) => s.erpEnabled);
  const { check } = usePermission();
  const groups = visibleMoreGroups(check, { inventoryEnabled, erpEnabled });

  const tileBody = (tile: MoreTile) => {
    const Icon = ICONS[tile.icon] ?? Settings;
    return (
      <>
        <span className={`more-tile-icon more-tile-${tile.icon}`} aria-hidden="true">
          <Icon size={22} />
        </span>
        <span className="more-tile-text">
          <span className="more-tile-label">
            {tile.labelKey ? t(tile.labelKey, tile.label) : tile.label}
          </span>
          <span className="more-tile-desc">
            {tile.descKey ? t(tile.descKey, tile.desc) : tile.desc}
          </span>
        </span>
      </>
    );
  };

  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="hdr-overlay more-overlay" />
        <Dialog.Content className="more-dialog" data-testid="more-menu">
          <div className="more-head">
            <div>
              <Dialog.Title className="more-title">
                {t("more.title", "Menu & Settings")}
              </Dialog.Title>
              <Dialog.Description className="more-desc">
                {t("more.desc", "Manage your store operations")}
              </Dialog.Description>
            </div>
            <button
              type="button"
              className="hdr-icon-button"
              aria-label={t("common.close", "Close")}
              onClick={close}
            >
              <X size={20} aria-hidden="true" />
            </button>
          </div>
          <div className="more-body">
            {groups.map((group) => (
              <section key={group.id} className="more-group">
                <h3 className="more-heading">
                  <span>{t(group.headingKey, group.heading)}</span>
                  <span className="more-rule" aria-hidden="true" />
                </h3>
                <div className="more-grid">
                  {group.tiles.map((tile) =>
                    tile.settingsTab ? (
                      <button
                        key={tile.id}
                        type="button"
                        className="more-tile"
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
                        className="more-tile"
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
          <div className="more-foot">
            <span className="more-online">
              <span className="more-dot" aria-hidden="true" />
              {t("more.system_online", "System Online")}
            </span>
            <button
              type="button"
              className="hdr-logout"
              onClick={() => {
                // The session guard returns the window to "/" once the user is gone.
                logout();
                close();
              }}
            >
              <LogOut size={16} aria-hidden="true" />
              {t("more.logout", "Log Out")}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
