import { flatten, type Dictionary, type Namespaces } from "./dictionary";
import enOutage from "./en/outage";
import frOutage from "./fr/outage";
import arOutage from "./ar/outage";
import cnOutage from "./cn/outage";
import esOutage from "./es/outage";
import enOrderAudit from "./en/orderAudit";
import frOrderAudit from "./fr/orderAudit";
import arOrderAudit from "./ar/orderAudit";
import cnOrderAudit from "./cn/orderAudit";
import esOrderAudit from "./es/orderAudit";
import enOrderDesk from "./en/orderDesk";
import frOrderDesk from "./fr/orderDesk";
import arOrderDesk from "./ar/orderDesk";
import cnOrderDesk from "./cn/orderDesk";
import esOrderDesk from "./es/orderDesk";
import enAccount from "./en/account";
import enShift from "./en/shift";
import frAccount from "./fr/account";
import frShift from "./fr/shift";
import arAccount from "./ar/account";
import arShift from "./ar/shift";
import cnAccount from "./cn/account";
import cnShift from "./cn/shift";
import esAccount from "./es/account";
import esShift from "./es/shift";
import arBackup from "./ar/backup";
import arHome from "./ar/home";
import arKitchenRouting from "./ar/kitchenRouting";
import arPrinting from "./ar/printing";
import arShell from "./ar/shell";
import arStaff from "./ar/staff";
import arTill from "./ar/till";
import cnBackup from "./cn/backup";
import cnHome from "./cn/home";
import cnKitchenRouting from "./cn/kitchenRouting";
import cnPrinting from "./cn/printing";
import cnShell from "./cn/shell";
import cnStaff from "./cn/staff";
import cnTill from "./cn/till";
import enBackup from "./en/backup";
import enHome from "./en/home";
import enKitchenRouting from "./en/kitchenRouting";
import enPrinting from "./en/printing";
import enShell from "./en/shell";
import enStaff from "./en/staff";
import enTill from "./en/till";
import esBackup from "./es/backup";
import esHome from "./es/home";
import esKitchenRouting from "./es/kitchenRouting";
import esPrinting from "./es/printing";
import esShell from "./es/shell";
import esStaff from "./es/staff";
import esTill from "./es/till";
import frBackup from "./fr/backup";
import frHome from "./fr/home";
import frKitchenRouting from "./fr/kitchenRouting";
import frPrinting from "./fr/printing";
import frShell from "./fr/shell";
import frStaff from "./fr/staff";
import frTill from "./fr/till";
import arProducts from "./ar/products";
import arPurchases from "./ar/purchases";
import arSupplements from "./ar/supplements";
import cnProducts from "./cn/products";
import cnPurchases from "./cn/purchases";
import cnSupplements from "./cn/supplements";
import enProducts from "./en/products";
import enPurchases from "./en/purchases";
import enSupplements from "./en/supplements";
import esProducts from "./es/products";
import esPurchases from "./es/purchases";
import esSupplements from "./es/supplements";
import frProducts from "./fr/products";
import frPurchases from "./fr/purchases";
import frSupplements from "./fr/supplements";
import enReportViews from "./en/reportViews";
import frReportViews from "./fr/reportViews";
import arReportViews from "./ar/reportViews";
import cnReportViews from "./cn/reportViews";
import esReportViews from "./es/reportViews";
import arDashboard from "./ar/dashboard";
import arReports from "./ar/reports";
import cnDashboard from "./cn/dashboard";
import cnReports from "./cn/reports";
import enDashboard from "./en/dashboard";
import enReports from "./en/reports";
import esDashboard from "./es/dashboard";
import esReports from "./es/reports";
import frDashboard from "./fr/dashboard";
import frReports from "./fr/reports";
import arMoney from "./ar/money";
import arCustomers from "./ar/customers";
import arRegisters from "./ar/registers";
import arCustomerForm from "./ar/customerForm";
import cnMoney from "./cn/money";
import cnCustomers from "./cn/customers";
import cnRegisters from "./cn/registers";
import cnCustomerForm from "./cn/customerForm";
import enMoney from "./en/money";
import enCustomers from "./en/customers";
import enRegisters from "./en/registers";
import enCustomerForm from "./en/customerForm";
import esMoney from "./es/money";
import esCustomers from "./es/customers";
import esRegisters from "./es/registers";
import esCustomerForm from "./es/customerForm";
import frMoney from "./fr/money";
import frCustomers from "./fr/customers";
import frRegisters from "./fr/registers";
import frCustomerForm from "./fr/customerForm";
import arSettings from "./ar/settings";
import arSettingsDevices from "./ar/settingsDevices";
import arSetup from "./ar/setup";
import arProfile from "./ar/profile";
import arSettingsShell from "./ar/settingsShell";
import cnSettings from "./cn/settings";
import cnSettingsDevices from "./cn/settingsDevices";
import cnSetup from "./cn/setup";
import cnProfile from "./cn/profile";
import cnSettingsShell from "./cn/settingsShell";
import enSettings from "./en/settings";
import enSettingsDevices from "./en/settingsDevices";
import enSetup from "./en/setup";
import enProfile from "./en/profile";
import enSettingsShell from "./en/settingsShell";
import esSettings from "./es/settings";
import esSettingsDevices from "./es/settingsDevices";
import esSetup from "./es/setup";
import esProfile from "./es/profile";
import esSettingsShell from "./es/settingsShell";
import frSettings from "./fr/settings";
import frSettingsDevices from "./fr/settingsDevices";
import frSetup from "./fr/setup";
import frProfile from "./fr/profile";
import frSettingsShell from "./fr/settingsShell";
import arErp from "./ar/erp";
import cnErp from "./cn/erp";
import enErp from "./en/erp";
import esErp from "./es/erp";
import frErp from "./fr/erp";
import arPromotionTicket from "./ar/promotionTicket";
import arReportTickets from "./ar/reportTickets";
import cnPromotionTicket from "./cn/promotionTicket";
import cnReportTickets from "./cn/reportTickets";
import enPromotionTicket from "./en/promotionTicket";
import enReportTickets from "./en/reportTickets";
import esPromotionTicket from "./es/promotionTicket";
import esReportTickets from "./es/reportTickets";
import frPromotionTicket from "./fr/promotionTicket";
import frReportTickets from "./fr/reportTickets";
import arInventory from "./ar/inventory";
import cnInventory from "./cn/inventory";
import enInventory from "./en/inventory";
import esInventory from "./es/inventory";
import frInventory from "./fr/inventory";
import enTillPanels from "./en/tillPanels";
import enTillNeighbours from "./en/tillNeighbours";
import enCashShift from "./en/cashShift";
import enTillKiosk from "./en/tillKiosk";
import enTillAnswers from "./en/tillAnswers";
import enKiosk from "./en/kiosk";
import frTillPanels from "./fr/tillPanels";
import frTillNeighbours from "./fr/tillNeighbours";
import frCashShift from "./fr/cashShift";
import frTillKiosk from "./fr/tillKiosk";
import frTillAnswers from "./fr/tillAnswers";
import frKiosk from "./fr/kiosk";
import arTillPanels from "./ar/tillPanels";
import arTillNeighbours from "./ar/tillNeighbours";
import arCashShift from "./ar/cashShift";
import arTillKiosk from "./ar/tillKiosk";
import arTillAnswers from "./ar/tillAnswers";
import arKiosk from "./ar/kiosk";
import cnTillPanels from "./cn/tillPanels";
import cnTillNeighbours from "./cn/tillNeighbours";
import cnCashShift from "./cn/cashShift";
import cnTillKiosk from "./cn/tillKiosk";
import cnTillAnswers from "./cn/tillAnswers";
import cnKiosk from "./cn/kiosk";
import esTillPanels from "./es/tillPanels";
import esTillNeighbours from "./es/tillNeighbours";
import esCashShift from "./es/cashShift";
import esTillKiosk from "./es/tillKiosk";
import esTillAnswers from "./es/tillAnswers";
import esKiosk from "./es/kiosk";
import enPromotions from "./en/promotions";
import frPromotions from "./fr/promotions";
import arPromotions from "./ar/promotions";
import cnPromotions from "./cn/promotions";
import esPromotions from "./es/promotions";
import enWaiters from "./en/waiters";
import frWaiters from "./fr/waiters";
import arWaiters from "./ar/waiters";
import cnWaiters from "./cn/waiters";
import esWaiters from "./es/waiters";
import enLivreurs from "./en/livreurs";
import frLivreurs from "./fr/livreurs";
import arLivreurs from "./ar/livreurs";
import cnLivreurs from "./cn/livreurs";
import esLivreurs from "./es/livreurs";
import enTables from "./en/tables";
import frTables from "./fr/tables";
import arTables from "./ar/tables";
import cnTables from "./cn/tables";
import esTables from "./es/tables";
import enReservations from "./en/reservations";
import enPermissions from "./en/permissions";
import enSettingsTabTexts from "./en/settingsTabTexts";
import frReservations from "./fr/reservations";
import frPermissions from "./fr/permissions";
import frSettingsTabTexts from "./fr/settingsTabTexts";
import frSettingsReports from "./fr/settingsReports";
import arReservations from "./ar/reservations";
import arPermissions from "./ar/permissions";
import arSettingsTabTexts from "./ar/settingsTabTexts";
import arSettingsReports from "./ar/settingsReports";
import arSettingsDrawer from "./ar/settingsDrawer";
import cnReservations from "./cn/reservations";
import cnPermissions from "./cn/permissions";
import cnSettingsTabTexts from "./cn/settingsTabTexts";
import cnSettingsReports from "./cn/settingsReports";
import cnSettingsDrawer from "./cn/settingsDrawer";
import esReservations from "./es/reservations";
import esPermissions from "./es/permissions";
import esSettingsTabTexts from "./es/settingsTabTexts";

export const LANGUAGES = ["en", "fr", "ar", "cn", "es"] as const;
export type Language = (typeof LANGUAGES)[number];

/**
 * The 22 slots of every language's dictionary, in merge order: when two slots hold the same
 * key, the later one wins. Each area adds its dictionary modules to its own slot.
 */
export const SLOT_NAMES = [
  "shell",
  "dashboard",
  "orders",
  "livreurs",
  "finance",
  "inventory",
  "customers",
  "home",
  "till",
  "products",
  "staff",
  "tables",
  "waiters",
  "printing",
  "profile",
  "purchases",
  "reports",
  "settings",
  "supplements",
  "erp",
  "kiosk",
  "audit",
] as const;
export type SlotName = (typeof SLOT_NAMES)[number];

export type LanguageSlots = Partial<Record<SlotName, readonly Namespaces[]>>;

export const slots: Record<Language, LanguageSlots> = {
  en: {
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
  },
  fr: {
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
  },
  ar: {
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
  },
  cn: {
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
  },
  es: {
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
  },
};

export function buildDictionary(languageSlots: LanguageSlots): Dictionary {
  return flatten(SLOT_NAMES.flatMap((name) => languageSlots[name] ?? []));
}
