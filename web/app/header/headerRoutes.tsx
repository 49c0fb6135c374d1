import { useLocation } from "react-router";
import { AppHeader } from "./AppHeader";
import { isActiveRoute } from "../../shell/header/navigation";

// The management screens: the dashboard, the reservations page, the inventory pages and the
// stock-receiving page under them.
const HEADER_ROUTES = ["/dashboard", "/reservations", "/inventory"];

export function showsAppHeader(pathname: string): boolean {
  return HEADER_ROUTES.some((route) => isActiveRoute(pathname, route));
}

/** The root layout's header slot: the header on the management screens, nothing elsewhere. */
export function RoutedAppHeader() {
  const { pathname } = useLocation();
  return showsAppHeader(pathname) ? <AppHeader /> : null;
}
