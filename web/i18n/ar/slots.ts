import arAccount from "./account";
import arBackup from "./backup";
import arCashShift from "./cashShift";
import arCustomerForm from "./customerForm";
import arCustomers from "./customers";
import arDashboard from "./dashboard";
import arErp from "./erp";
import arHome from "./home";
import arInventory from "./inventory";
import arKiosk from "./kiosk";
import arKitchenRouting from "./kitchenRouting";
import arLivreurs from "./livreurs";
import arMoney from "./money";
import arOrderAudit from "./orderAudit";
import arOrderDesk from "./orderDesk";
import arOutage from "./outage";
import arPermissions from "./permissions";
import arPrinting from "./printing";
import arProducts from "./products";
import arProfile from "./profile";
import arPromotionTicket from "./promotionTicket";
import arPromotions from "./promotions";
import arPurchases from "./purchases";
import arRegisters from "./registers";
import arReportTickets from "./reportTickets";
import arReportViews from "./reportViews";
import arReports from "./reports";
import arReservations from "./reservations";
import arSettings from "./settings";
import arSettingsDevices from "./settingsDevices";
import arSettingsDrawer from "./settingsDrawer";
import arSettingsReports from "./settingsReports";
import arSettingsShell from "./settingsShell";
import arSettingsTabTexts from "./settingsTabTexts";
import arSetup from "./setup";
import arShell from "./shell";
import arShift from "./shift";
import arStaff from "./staff";
import arSupplements from "./supplements";
import arTables from "./tables";
import arTill from "./till";
import arTillAnswers from "./tillAnswers";
import arTillKiosk from "./tillKiosk";
import arTillNeighbours from "./tillNeighbours";
import arTillPanels from "./tillPanels";
import arWaiters from "./waiters";
import type { LanguageSlots } from "../languages";

/** The ar dictionary modules, slot by slot (see `SLOT_NAMES` for the merge order). */
const slots: LanguageSlots = {
  shell: [arShell, arRegisters, arSettingsShell, arPromotionTicket, arPromotions, arShift],
  home: [arHome, arPermissions, arReportViews, arSetup, arAccount],
  orders: [arKitchenRouting, arOrderDesk, arOutage],
  audit: [arOrderAudit],
  till: [arTill, arTillPanels, arTillNeighbours, arCashShift, arTillKiosk, arTillAnswers],
  kiosk: [arKiosk],
  products: [arProducts],
  staff: [arStaff],
  purchases: [arPurchases],
  settings: [
    arBackup,
    arSettings,
    arSettingsTabTexts,
    arSettingsReports,
    arSettingsDrawer,
    arSettingsDevices,
    arCustomerForm,
  ],
  profile: [arProfile],
  supplements: [arSupplements],
  printing: [arPrinting],
  dashboard: [arDashboard, arReservations],
  reports: [arReports, arReportTickets],
  finance: [arMoney],
  customers: [arCustomers],
  erp: [arErp],
  inventory: [arInventory],
  waiters: [arWaiters],
  tables: [arTables],
  livreurs: [arLivreurs],
};

export default slots;
