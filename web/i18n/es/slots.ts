import esAccount from "./account";
import esBackup from "./backup";
import esCashShift from "./cashShift";
import esCustomerForm from "./customerForm";
import esCustomers from "./customers";
import esDashboard from "./dashboard";
import esErp from "./erp";
import esHome from "./home";
import esInventory from "./inventory";
import esKiosk from "./kiosk";
import esKitchenRouting from "./kitchenRouting";
import esLivreurs from "./livreurs";
import esMoney from "./money";
import esOrderAudit from "./orderAudit";
import esOrderDesk from "./orderDesk";
import esOutage from "./outage";
import esPermissions from "./permissions";
import esPrinting from "./printing";
import esProducts from "./products";
import esProfile from "./profile";
import esPromotionTicket from "./promotionTicket";
import esPromotions from "./promotions";
import esPurchases from "./purchases";
import esRegisters from "./registers";
import esReportTickets from "./reportTickets";
import esReportViews from "./reportViews";
import esReports from "./reports";
import esReservations from "./reservations";
import esSettings from "./settings";
import esSettingsDevices from "./settingsDevices";
import esSettingsShell from "./settingsShell";
import esSettingsTabTexts from "./settingsTabTexts";
import esSetup from "./setup";
import esShell from "./shell";
import esShift from "./shift";
import esStaff from "./staff";
import esSupplements from "./supplements";
import esTables from "./tables";
import esTill from "./till";
import esTillAnswers from "./tillAnswers";
import esTillKiosk from "./tillKiosk";
import esTillNeighbours from "./tillNeighbours";
import esTillPanels from "./tillPanels";
import esWaiters from "./waiters";
import type { LanguageSlots } from "../languages";

/** The es dictionary modules, slot by slot (see `SLOT_NAMES` for the merge order). */
const slots: LanguageSlots = {
  shell: [esShell, esRegisters, esSettingsShell, esPromotionTicket, esPromotions, esShift],
  home: [esHome, esPermissions, esReportViews, esSetup, esAccount],
  orders: [esKitchenRouting, esOrderDesk, esOutage],
  audit: [esOrderAudit],
  till: [esTill, esTillPanels, esTillNeighbours, esCashShift, esTillKiosk, esTillAnswers],
  kiosk: [esKiosk],
  products: [esProducts],
  staff: [esStaff],
  purchases: [esPurchases],
  settings: [esBackup, esSettings, esSettingsTabTexts, esSettingsDevices, esCustomerForm],
  profile: [esProfile],
  supplements: [esSupplements],
  printing: [esPrinting],
  dashboard: [esDashboard, esReservations],
  reports: [esReports, esReportTickets],
  finance: [esMoney],
  customers: [esCustomers],
  erp: [esErp],
  inventory: [esInventory],
  waiters: [esWaiters],
  tables: [esTables],
  livreurs: [esLivreurs],
};

export default slots;
