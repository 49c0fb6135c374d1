import cnAccount from "./account";
import cnBackup from "./backup";
import cnCashShift from "./cashShift";
import cnCustomerForm from "./customerForm";
import cnCustomers from "./customers";
import cnDashboard from "./dashboard";
import cnErp from "./erp";
import cnHome from "./home";
import cnInventory from "./inventory";
import cnKiosk from "./kiosk";
import cnKitchenRouting from "./kitchenRouting";
import cnLivreurs from "./livreurs";
import cnMoney from "./money";
import cnOrderAudit from "./orderAudit";
import cnOrderDesk from "./orderDesk";
import cnOutage from "./outage";
import cnPermissions from "./permissions";
import cnPrinting from "./printing";
import cnProducts from "./products";
import cnProfile from "./profile";
import cnPromotionTicket from "./promotionTicket";
import cnPromotions from "./promotions";
import cnPurchases from "./purchases";
import cnRegisters from "./registers";
import cnReportTickets from "./reportTickets";
import cnReportViews from "./reportViews";
import cnReports from "./reports";
import cnReservations from "./reservations";
import cnSettings from "./settings";
import cnSettingsDevices from "./settingsDevices";
import cnSettingsDrawer from "./settingsDrawer";
import cnSettingsReports from "./settingsReports";
import cnSettingsShell from "./settingsShell";
import cnSettingsTabTexts from "./settingsTabTexts";
import cnSetup from "./setup";
import cnShell from "./shell";
import cnShift from "./shift";
import cnStaff from "./staff";
import cnSupplements from "./supplements";
import cnTables from "./tables";
import cnTill from "./till";
import cnTillAnswers from "./tillAnswers";
import cnTillKiosk from "./tillKiosk";
import cnTillNeighbours from "./tillNeighbours";
import cnTillPanels from "./tillPanels";
import cnWaiters from "./waiters";
import type { LanguageSlots } from "../languages";

/** The cn dictionary modules, slot by slot (see `SLOT_NAMES` for the merge order). */
const slots: LanguageSlots = {
  shell: [cnShell, cnRegisters, cnSettingsShell, cnPromotionTicket, cnPromotions, cnShift],
  home: [cnHome, cnPermissions, cnReportViews, cnSetup, cnAccount],
  orders: [cnKitchenRouting, cnOrderDesk, cnOutage],
  audit: [cnOrderAudit],
  till: [cnTill, cnTillPanels, cnTillNeighbours, cnCashShift, cnTillKiosk, cnTillAnswers],
  kiosk: [cnKiosk],
  products: [cnProducts],
  staff: [cnStaff],
  purchases: [cnPurchases],
  settings: [
    cnBackup,
    cnSettings,
    cnSettingsTabTexts,
    cnSettingsReports,
    cnSettingsDrawer,
    cnSettingsDevices,
    cnCustomerForm,
  ],
  profile: [cnProfile],
  supplements: [cnSupplements],
  printing: [cnPrinting],
  dashboard: [cnDashboard, cnReservations],
  reports: [cnReports, cnReportTickets],
  finance: [cnMoney],
  customers: [cnCustomers],
  erp: [cnErp],
  inventory: [cnInventory],
  waiters: [cnWaiters],
  tables: [cnTables],
  livreurs: [cnLivreurs],
};

export default slots;
