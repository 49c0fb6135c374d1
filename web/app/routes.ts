import { lazy, type ComponentType } from "react";
import { StartPage } from "../shell/StartPage";

export type AppRoute = {
  path: string;
  /**
   * The screen shown at `path`. A route without one shows the not-found page.
   * Screens other than the start page load on demand, one chunk each:
   *   { path: "/pos", page: lazy(() => import("../pos/till/PosPage")) }
   * with `lazy` from "react" and the screen as the module's default export.
   */
  page?: ComponentType;
};

// Every page the product has. The router knows all of them; each gets its screen
// when the work that builds it lands.
export const appRoutes: readonly AppRoute[] = [
  { path: "/", page: StartPage },
  { path: "/account-settings", page: lazy(() => import("../account/AccountSettingsPage")) },
  { path: "/cash-management", page: lazy(() => import("../cash-management/CashManagementPage")) },
  { path: "/customers", page: lazy(() => import("../customers/CustomersPage")) },
  {
    path: "/customers/view/financial-history",
    page: lazy(() => import("../customers/history/FinancialHistoryPage")),
  },
  {
    path: "/customers/view/financial-history/print",
    page: lazy(() => import("../customers/history/StatementPrintPage")),
  },
  { path: "/dashboard", page: lazy(() => import("../dashboard/DashboardPage")) },
  { path: "/erp/categories", page: lazy(() => import("../erp/CategoryScreen")) },
  { path: "/erp/pos", page: lazy(() => import("../erp/till/RetailTillScreen")) },
  { path: "/erp/products", page: lazy(() => import("../erp/workspace/ProductWorkspaceScreen")) },
  { path: "/expenses", page: lazy(() => import("../expenses/ExpensesPage")) },
  { path: "/inventory", page: lazy(() => import("../inventory/OverviewPage")) },
  { path: "/inventory/count", page: lazy(() => import("../inventory/CountPage")) },
  { path: "/inventory/ingredients", page: lazy(() => import("../inventory/IngredientsPage")) },
  { path: "/inventory/receive", page: lazy(() => import("../inventory/ReceivePage")) },
  { path: "/inventory/reports", page: lazy(() => import("../inventory/ReportsPage")) },
  { path: "/inventory/suppliers", page: lazy(() => import("../inventory/SuppliersPage")) },
  {
    path: "/inventory/suppliers/view",
    page: lazy(() => import("../inventory/SupplierAccountPage")),
  },
  { path: "/inventory/waste", page: lazy(() => import("../inventory/WastePage")) },
  { path: "/invoices/buying", page: lazy(() => import("../invoices/buying/BuyingInvoicePage")) },
  { path: "/kds", page: lazy(() => import("../kds/KdsPage")) },
  { path: "/kiosk", page: lazy(() => import("../kiosk/KioskPage")) },
  { path: "/livreurs", page: lazy(() => import("../livreurs/DeliveryDashboard")) },
  { path: "/orders", page: lazy(() => import("../orders/OrderDeskPage")) },
  { path: "/orders/view", page: lazy(() => import("../orders/OrderViewPage")) },
  {
    path: "/owner-analytics",
    page: lazy(() => import("../owner-analytics/OwnerAnalyticsPage")),
  },
  { path: "/pickup", page: lazy(() => import("../pickup/PickupPage")) },
  { path: "/pos", page: lazy(() => import("../pos/till/PosPage")) },
  { path: "/print/view", page: lazy(() => import("../printing/PrintViewPage")) },
  { path: "/products", page: lazy(() => import("../catalogue/products/ProductsPage")) },
  { path: "/profile", page: lazy(() => import("../account/ProfilePage")) },
  { path: "/profile/edit", page: lazy(() => import("../account/ProfileEditPage")) },
  { path: "/promotions", page: lazy(() => import("../promotions/PromotionsPage")) },
  { path: "/purchases", page: lazy(() => import("../purchases/PurchasesPage")) },
  { path: "/queue", page: lazy(() => import("../queue/QueuePage")) },
  { path: "/reports", page: lazy(() => import("../reports/ReportsPage")) },
  { path: "/reports/closures", page: lazy(() => import("../reports/ClosuresPage")) },
  { path: "/reservations", page: lazy(() => import("../reservations/ReservationsPage")) },
  { path: "/settings", page: lazy(() => import("../settings/SettingsIndexPage")) },
  { path: "/settings/engine", page: lazy(() => import("../settings/engine/LayoutEnginePage")) },
  { path: "/settings/erp", page: lazy(() => import("../erp/ErpSettingsPage")) },
  { path: "/settings/pos", page: lazy(() => import("../settings/PosSettingsPage")) },
  { path: "/staff", page: lazy(() => import("../staff/StaffPage")) },
  { path: "/supplements", page: lazy(() => import("../catalogue/supplements/SupplementsPage")) },
  { path: "/tables", page: lazy(() => import("../tables/FloorPlanPage")) },
  { path: "/waiters", page: lazy(() => import("../waiters/WaitersPage")) },
  { path: "/waiters/view", page: lazy(() => import("../waiters/WaiterViewPage")) },
];
