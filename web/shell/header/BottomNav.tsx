import { Ellipsis, House, LayoutGrid, ReceiptText, ShoppingCart } from "lucide-react";
import { Link, useLocation } from "react-router";
import { usePermission } from "../access/usePermission";
import { useTranslation } from "../i18n";
import { MoreMenuModal } from "./MoreMenuModal";
import { isActiveRoute, visibleBottomEntries, type BottomNavEntry } from "./navigation";
import { useModalStore } from "./useModalStore";
import "./header.css";

const ICONS: Record<string, typeof House> = {
  "/dashboard": House,
  "/orders": ReceiptText,
  "/tables": LayoutGrid,
};

/** The bar at the bottom of most screens, its spacer, and the More menu it opens. */
export function BottomNav() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { check, isMounted } = usePermission();
  const openMoreModal = useModalStore((s) => s.openMoreModal);
  const entries = visibleBottomEntries(isMounted, check);

  const render = (entry: BottomNavEntry) => {
    const label = entry.labelKey ? t(entry.labelKey, entry.label) : entry.label;
    if (entry.kind === "more") {
      return (
        <button key={entry.route} type="button" className="bnav-entry" onClick={openMoreModal}>
          <Ellipsis size={22} aria-hidden="true" />
          <span>{label}</span>
        </button>
      );
    }
    if (entry.kind === "centre") {
      return (
        <Link key={entry.route} to={entry.route} className="bnav-centre" aria-label={label}>
          <ShoppingCart size={26} aria-hidden="true" />
        </Link>
      );
    }
    const Icon = ICONS[entry.route] ?? House;
    const active = isActiveRoute(pathname, entry.route);
    return (
      <Link
        key={entry.route}
        to={entry.route}
        className={active ? "bnav-entry bnav-active" : "bnav-entry"}
        aria-current={active ? "page" : undefined}
      >
        <Icon size={22} aria-hidden="true" />
        <span>{label}</span>
      </Link>
    );
  };

  return (
    <>
      <div className="bottom-nav-spacer" aria-hidden="true" />
      <nav className="bnav-bar" data-testid="bottom-nav">
        <div className="bnav-inner">{entries.map(render)}</div>
      </nav>
      <MoreMenuModal />
    </>
  );
}
