import { lazy, type ComponentType } from "react";
import { StartPage } from "../shell/StartPage";

/**
 * A screen loaded on demand, with the sync's registrations: those come with the sync's own chunk,
 * which the start page loads after its first script, and a screen's stores must be registered
 * before its first render asks for them.
 */
function screen(load: () => Promise<{ default: ComponentType }>): ComponentType {
  return lazy(() => Promise.all([import("./syncRegistrations"), load()]).then(([, page]) => page));
}

export type AppRoute = {
  path: string;
  /**
   * The screen shown at `path`. A route without one shows the not-found page.
   * Screens other than the start page load on demand, one chunk each:
   *   { path: "/pos", page: screen(() => import("../pos/till/PosPage")) }
   * with the screen as the module's default export.
   */
  page?: ComponentType;
};

// Every page the product has. The router knows all of them; each gets its screen
// when the work that builds it lands.
export const appRoutes: readonly AppRoute[] = [
  { path: "/", page: StartPage },
  { path: "/account-settings", page: screen(() => import("../account/AccountSettingsPage")) },
  { path: "/cash-management", page: screen(() => import("../cash-management/CashManagementPage")) },
  { path: "/customers", page: screen(() => import("../customers/CustomersPage")) },
  {
    path: "/customers/view/financial-history",
    page: screen(() => import("../customers/history/FinancialHistoryPage")),
  },
  {
    path: "/customers/view/financial-history/print",
    page: screen(() => import("../customers/history/StatementPrintPage")),
  },
  { path: "/dashboard", page: screen(() => import("../dashboard/DashboardPage")) },
  { path: "/erp/categories", page: screen(() => import("../erp/CategoryScreen")) },
  { path: "/erp/pos", page: screen(() => import("../erp/till/RetailTillScreen")) },
  { path: "/erp/products", page: screen(() => import("../erp/workspace/ProductWorkspaceScreen")) },
  { path: "/expenses", page: screen(() => import("../expenses/ExpensesPage")) },
  { path: "/inventory", page: screen(() => import("../inventory/OverviewPage")) },
  { path: "/inventory/count", page: screen(() => import("../inventory/CountPage")) },
  { path: "/inventory/ingredients", page: screen(() => import("../inventory/IngredientsPage")) },
  { path: "/inventory/receive", page: screen(() => import("../inventory/ReceivePage")) },
  { path: "/inventory/reports", page: screen(() => import("../inventory/ReportsPage")) },
  { path: "/inventory/suppliers", page: screen(() => import("../inventory/SuppliersPage")) },
  {
    path: "/inventory/suppliers/view",
    page: screen(() => import("../inventory/SupplierAccountPage")),
  },
  { path: "/inventory/waste", page: screen(() => import("../inventory/WastePage")) },
  { path: "/invoices/buying", page: screen(() => import("../invoices/buying/BuyingInvoicePage")) },
  { path: "/kds", page: screen(() => import("../kds/KdsPage")) },
  { path: "/kiosk", page: screen(() => import("../kiosk/KioskPage")) },
  { path: "/livreurs", page: screen(() => import("../livreurs/DeliveryDashboard")) },
  { path: "/orders", page: screen(() => import("../orders/OrderDeskPage")) },
  { path: "/orders/view", page: screen(() => import("../orders/OrderViewPage")) },
  {
    path: "/owner-analytics",
    page: screen(() => import("../owner-analytics/OwnerAnalyticsPage")),
  },
  { path: "/pickup", page: screen(() => import("../pickup/PickupPage")) },
  { path: "/pos", page: screen(() => import("../pos/till/PosPage")) },
  { path: "/print/view", page: screen(() => import("../printing/PrintViewPage")) },
  { path: "/products", page: screen(() => import("../catalogue/products/ProductsPage")) },
  { path: "/profile", page: screen(() => import("../account/ProfilePage")) },
  { path: "/profile/edit", page: screen(() => import("../account/ProfileEditPage")) },
  { path: "/promotions", page: screen(() => import("../promotions/PromotionsPage")) },
  { path: "/purchases", page: screen(() => import("../purchases/PurchasesPage")) },
  { path: "/queue", page: screen(() => import("../queue/QueuePage")) },
  { path: "/reports", page: screen(() => import("../reports/ReportsPage")) },
  { path: "/reports/closures", page: screen(() => import("../reports/ClosuresPage")) },
  { path: "/reservations", page: screen(() => import("../reservations/ReservationsPage")) },
  { path: "/settings", page: screen(() => import("../settings/SettingsIndexPage")) },
  { path: "/settings/engine", page: screen(() => import("../settings/engine/LayoutEnginePage")) },
  { path: "/settings/erp", page: screen(() => import("../erp/ErpSettingsPage")) },
  { path: "/settings/pos", page: screen(() => import("../settings/PosSettingsPage")) },
  { path: "/staff", page: screen(() => import("../staff/StaffPage")) },
  { path: "/supplements", page: screen(() => import("../catalogue/supplements/SupplementsPage")) },
  { path: "/tables", page: screen(() => import("../tables/FloorPlanPage")) },
  { path: "/waiters", page: screen(() => import("../waiters/WaitersPage")) },
  { path: "/waiters/view", page: screen(() => import("../waiters/WaiterViewPage")) },
];
