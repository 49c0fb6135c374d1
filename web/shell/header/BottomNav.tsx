import { Ellipsis, House, LayoutGrid, ReceiptText, ShoppingCart } from "lucide-react";
import { memo } from "react";
import { Link, useLocation } from "react-router";
import { cn, focusRing } from "../../ui";
import { usePermission } from "../access/usePermission";
import { useTranslation } from "../../i18n/translation";
import { isActiveRoute, visibleBottomEntries, type BottomNavEntry } from "./navigation";
import { useModalStore } from "./useModalStore";

const ICONS: Record<string, typeof House> = {
  "/dashboard": House,
  "/orders": ReceiptText,
  "/tables": LayoutGrid,
};

const entryClass = cn(
  "flex flex-col items-center gap-0.5 rounded-md px-2 py-1 text-xs text-muted-foreground hover:text-primary [&_svg]:size-[22px]",
  focusRing,
);

/**
 * The bar at the bottom of most screens and its spacer; the More menu it opens is mounted by the
 * root layout. It takes no props, so a screen's own updates (a search keystroke) never redraw it.
 */
export const BottomNav = memo(function BottomNav() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { check, isMounted } = usePermission();
  const openMoreModal = useModalStore((s) => s.openMoreModal);
  const entries = visibleBottomEntries(isMounted, check);

  const render = (entry: BottomNavEntry) => {
    const label = entry.labelKey ? t(entry.labelKey, entry.label) : entry.label;
    if (entry.kind === "more") {
      return (
        <button key={entry.route} type="button" className={entryClass} onClick={openMoreModal}>
          <Ellipsis aria-hidden="true" />
          <span>{label}</span>
        </button>
      );
    }
    if (entry.kind === "centre") {
      return (
        <Link
          key={entry.route}
          to={entry.route}
          aria-label={label}
          className={cn(
            "-mt-8 inline-flex size-14 items-center justify-center rounded-full bg-primary text-primary-foreground shadow-lg hover:bg-primary/90",
            focusRing,
          )}
        >
          <ShoppingCart className="size-[26px]" aria-hidden="true" />
        </Link>
      );
    }
    const Icon = ICONS[entry.route] ?? House;
    const active = isActiveRoute(pathname, entry.route);
    return (
      <Link
        key={entry.route}
        to={entry.route}
        className={cn(entryClass, active && "font-medium text-primary")}
        aria-current={active ? "page" : undefined}
      >
        <Icon aria-hidden="true" />
        <span>{label}</span>
      </Link>
    );
  };

  return (
    <>
      {/* Keeps the page's end clear of the bar; a page may hide it by this class. */}
      <div className="bottom-nav-spacer h-24 md:h-6" aria-hidden="true" />
      <nav
        className="fixed inset-x-0 bottom-safe-bottom z-40 border-t bg-background"
        data-testid="bottom-nav"
      >
        <div className="mx-auto flex h-16 max-w-screen-xl items-center justify-evenly">
          {entries.map(render)}
        </div>
      </nav>
    </>
  );
});
