import enAccount from "./account";
import enBackup from "./backup";
import enCashShift from "./cashShift";
import enCustomerForm from "./customerForm";
import enCustomers from "./customers";
import enDashboard from "./dashboard";
import enErp from "./erp";
import enHome from "./home";
import enInventory from "./inventory";
import enKiosk from "./kiosk";
import enKitchenRouting from "./kitchenRouting";
import enLivreurs from "./livreurs";
import enMoney from "./money";
import enOrderAudit from "./orderAudit";
import enOrderDesk from "./orderDesk";
import enOutage from "./outage";
import enPermissions from "./permissions";
import enPrinting from "./printing";
import enProducts from "./products";
import enProfile from "./profile";
import enPromotionTicket from "./promotionTicket";
import enPromotions from "./promotions";
import enPurchases from "./purchases";
import enRegisters from "./registers";
import enReportTickets from "./reportTickets";
import enReportViews from "./reportViews";
import enReports from "./reports";
import enReservations from "./reservations";
import enSettings from "./settings";
import enSettingsDevices from "./settingsDevices";
import enSettingsShell from "./settingsShell";
import enSettingsTabTexts from "./settingsTabTexts";
import enSetup from "./setup";
import enShell from "./shell";
import enShift from "./shift";
import enStaff from "./staff";
import enSupplements from "./supplements";
import enTables from "./tables";
import enTill from "./till";
import enTillAnswers from "./tillAnswers";
import enTillKiosk from "./tillKiosk";
import enTillNeighbours from "./tillNeighbours";
import enTillPanels from "./tillPanels";
import enWaiters from "./waiters";
import type { LanguageSlots } from "../languages";

/** The en dictionary modules, slot by slot (see `SLOT_NAMES` for the merge order). */
const slots: LanguageSlots = {
  shell: [enShell, enRegisters, enSettingsShell, enPromotionTicket, enPromotions, enShift],
  home: [enHome, enPermissions, enReportViews, enSetup, enAccount],
  orders: [enKitchenRouting, enOrderDesk, enOutage],
  audit: [enOrderAudit],
  till: [enTill, enTillPanels, enTillNeighbours, enCashShift, enTillKiosk, enTillAnswers],
  kiosk: [enKiosk],
  products: [enProducts],
  staff: [enStaff],
  purchases: [enPurchases],
  settings: [enBackup, enSettings, enSettingsTabTexts, enSettingsDevices, enCustomerForm],
  profile: [enProfile],
  supplements: [enSupplements],
  printing: [enPrinting],
  dashboard: [enDashboard, enReservations],
  reports: [enReports, enReportTickets],
  finance: [enMoney],
  customers: [enCustomers],
  erp: [enErp],
  inventory: [enInventory],
  waiters: [enWaiters],
  tables: [enTables],
  livreurs: [enLivreurs],
};

export default slots;
