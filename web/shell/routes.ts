import { lazy, type ComponentType } from "react";
import { StartPage } from "./StartPage";

export type AppRoute = {
  path: string;
  /**
   * The screen shown at `path`. A route without one shows the not-found page.
   * Screens other than the start page load on demand, one chunk each:
   *   { path: "/pos", page: lazy(() => import("../pos/PosPage")) }
   * with `lazy` from "react" and the screen as the module's default export.
   */
  page?: ComponentType;
};

// Every page the product has. The router knows all of them; each gets its screen
// when the work that builds it lands.
export const appRoutes: readonly AppRoute[] = [
  { path: "/", page: StartPage },
  { path: "/account-settings" },
  { path: "/cash-management" },
  { path: "/customers" },
  { path: "/customers/view/financial-history" },
  { path: "/customers/view/financial-history/print" },
  { path: "/dashboard" },
  { path: "/erp/categories" },
  { path: "/erp/pos" },
  { path: "/erp/products" },
  { path: "/expenses" },
  { path: "/inventory" },
  { path: "/inventory/count" },
  { path: "/inventory/ingredients" },
  { path: "/inventory/receive" },
  { path: "/inventory/reports" },
  { path: "/inventory/suppliers" },
  { path: "/inventory/suppliers/view" },
  { path: "/inventory/waste" },
  { path: "/invoices/buying" },
  { path: "/kds" },
  { path: "/kiosk" },
  { path: "/livreurs" },
  { path: "/orders" },
  { path: "/orders/view" },
  { path: "/owner-analytics" },
  { path: "/pickup" },
  { path: "/pos", page: lazy(() => import("../pos/PosPage")) },
  { path: "/print/view" },
  { path: "/products", page: lazy(() => import("../catalogue/products/ProductsPage")) },
  { path: "/profile" },
  { path: "/profile/edit" },
  { path: "/promotions" },
  { path: "/purchases" },
  { path: "/queue" },
  { path: "/reports" },
  { path: "/reports/closures" },
  { path: "/reservations" },
  { path: "/settings" },
  { path: "/settings/engine" },
  { path: "/settings/erp" },
  { path: "/settings/pos" },
  { path: "/staff", page: lazy(() => import("../staff/StaffPage")) },
  { path: "/supplements", page: lazy(() => import("../catalogue/supplements/SupplementsPage")) },
  { path: "/tables" },
  { path: "/waiters" },
  { path: "/waiters/view" },
];
