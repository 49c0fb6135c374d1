import frAccount from "./account";
import frBackup from "./backup";
import frCashShift from "./cashShift";
import frCustomerForm from "./customerForm";
import frCustomers from "./customers";
import frDashboard from "./dashboard";
import frErp from "./erp";
import frHome from "./home";
import frInventory from "./inventory";
import frKiosk from "./kiosk";
import frKitchenRouting from "./kitchenRouting";
import frLivreurs from "./livreurs";
import frMoney from "./money";
import frOrderAudit from "./orderAudit";
import frOrderDesk from "./orderDesk";
import frOutage from "./outage";
import frPermissions from "./permissions";
import frPrinting from "./printing";
import frProducts from "./products";
import frProfile from "./profile";
import frPromotionTicket from "./promotionTicket";
import frPromotions from "./promotions";
import frPurchases from "./purchases";
import frRegisters from "./registers";
import frReportTickets from "./reportTickets";
import frReportViews from "./reportViews";
import frReports from "./reports";
import frReservations from "./reservations";
import frSettings from "./settings";
import frSettingsDevices from "./settingsDevices";
import frSettingsReports from "./settingsReports";
import frSettingsShell from "./settingsShell";
import frSettingsTabTexts from "./settingsTabTexts";
import frSetup from "./setup";
import frShell from "./shell";
import frShift from "./shift";
import frStaff from "./staff";
import frSupplements from "./supplements";
import frTables from "./tables";
import frTill from "./till";
import frTillAnswers from "./tillAnswers";
import frTillKiosk from "./tillKiosk";
import frTillNeighbours from "./tillNeighbours";
import frTillPanels from "./tillPanels";
import frWaiters from "./waiters";
import type { LanguageSlots } from "../languages";

/** The fr dictionary modules, slot by slot (see `SLOT_NAMES` for the merge order). */
const slots: LanguageSlots = {
  shell: [frShell, frRegisters, frSettingsShell, frPromotionTicket, frPromotions, frShift],
  home: [frHome, frPermissions, frReportViews, frSetup, frAccount],
  orders: [frKitchenRouting, frOrderDesk, frOutage],
  audit: [frOrderAudit],
  till: [frTill, frTillPanels, frTillNeighbours, frCashShift, frTillKiosk, frTillAnswers],
  kiosk: [frKiosk],
  products: [frProducts],
  staff: [frStaff],
  purchases: [frPurchases],
  settings: [
    frBackup,
    frSettings,
    frSettingsTabTexts,
    frSettingsReports,
    frSettingsDevices,
    frCustomerForm,
  ],
  profile: [frProfile],
  supplements: [frSupplements],
  printing: [frPrinting],
  dashboard: [frDashboard, frReservations],
  reports: [frReports, frReportTickets],
  finance: [frMoney],
  customers: [frCustomers],
  erp: [frErp],
  inventory: [frInventory],
  waiters: [frWaiters],
  tables: [frTables],
  livreurs: [frLivreurs],
};

export default slots;
