import { normalizePrintConfigs, type PrintConfigs } from "../printing/printConfig";

export interface ShortcutBinding {
  key: string;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
}

export type Shortcuts = Record<string, ShortcutBinding>;

export interface InvoiceSettings {
  taxRate: number;
  taxName: string;
  invoicePrefix: string;
  currentInvoiceNumber: number;
  footerMessage: string;
  dailyReportFormat: string;
  showLogo: boolean;
  showTax: boolean;
  showCashierName: boolean;
  showCustomerInfo: boolean;
  [field: string]: unknown;
}

export interface KioskTicketSettings {
  showLogo: boolean;
  headerMessage: string;
  footerMessage: string;
  printDailyCounter: boolean;
  silentPrint: boolean;
}

export interface AttractSlide {
  id: string;
  imageUrl: string;
  taglines: Record<string, string>;
}

export interface KioskSettings {
  enabled: boolean;
  startupScreen: string;
  enabledOrderTypes: string[];
  requireOrderTypeSelection: boolean;
  fullscreenLock: boolean;
  idleTimeout: number;
  resetToAttractOnIdle: boolean;
  paymentTimeout: number;
  thankYouScreenDuration: number;
  autoRedirectAfterOrder: boolean;
  offlineModeBehavior: string;
  allowedLanguages: string[];
  uiScaling: string;
  responsiveMode: boolean;
  theme: string;
  categorySidebarPosition: string;
  cartPosition: string;
  stickyCheckout: boolean;
  productCardStyle: string;
  itemsPerRow: number;
  gridGap: number;
  brandColor: string;
  fontFamily: string;
  welcomeText: string;
  promoBanners: string[];
  animationIntensity: string;
  reducedMotion: boolean;
  imageQuality: string;
  preloadImages: boolean;
  lowPerformanceMode: boolean;
  compactCart: boolean;
  showProductImages: boolean;
  showProductPrices: boolean;
  showProductDescriptions: boolean;
  showSupplements: boolean;
  showNotes: boolean;
  showNutritionalInfo: boolean;
  showAllergens: boolean;
  showPromoBadges: boolean;
  acceptCash: boolean;
  acceptCard: boolean;
  allowQuantityEditing: boolean;
  confirmEmptyCart: boolean;
  maxItemQuantity: number;
  autoMergeItems: boolean;
  autoSendToKitchen: boolean;
  autoPrintReceipt: boolean;
  silentPrinting: boolean;
  printerName?: string;
  logoUrl?: string;
  secondaryDisplayEnabled: boolean;
  barcodeScannerEnabled: boolean;
  kioskTicketSettings: KioskTicketSettings;
  attractMode: { showLogo: boolean; interval: number; slides: AttractSlide[] };
  [field: string]: unknown;
}

export function defaultKioskSettings(): KioskSettings {
  return {
    enabled: false,
    startupScreen: "attract",
    enabledOrderTypes: ["dine-in", "takeaway"],
    requireOrderTypeSelection: true,
    fullscreenLock: true,
    idleTimeout: 60,
    resetToAttractOnIdle: true,
    paymentTimeout: 120,
    thankYouScreenDuration: 10,
    autoRedirectAfterOrder: false,
    offlineModeBehavior: "warn",
    allowedLanguages: ["en", "fr", "ar", "cn", "es"],
    uiScaling: "standard",
    responsiveMode: true,
    theme: "light",
    categorySidebarPosition: "left",
    cartPosition: "sidebar",
    stickyCheckout: true,
    productCardStyle: "modern",
    itemsPerRow: 3,
    gridGap: 24,
    brandColor: "#025cca",
    fontFamily: "Inter",
    welcomeText: "Welcome to our restaurant!",
    promoBanners: [],
    animationIntensity: "high",
    reducedMotion: false,
    imageQuality: "high",
    preloadImages: true,
    lowPerformanceMode: false,
    compactCart: false,
    showProductImages: true,
    showProductPrices: true,
    showProductDescriptions: true,
    showSupplements: true,
    showNotes: true,
    showNutritionalInfo: true,
    showAllergens: true,
    showPromoBadges: true,
    acceptCash: true,
    acceptCard: true,
    allowQuantityEditing: true,
    confirmEmptyCart: true,
    maxItemQuantity: 99,
    autoMergeItems: true,
    autoSendToKitchen: true,
    autoPrintReceipt: true,
    silentPrinting: false,
    secondaryDisplayEnabled: false,
    barcodeScannerEnabled: false,
    kioskTicketSettings: {
      showLogo: true,
      headerMessage: "Self-Service Kiosk",
      footerMessage: "Please proceed to the counter when your number is called.",
      printDailyCounter: true,
      silentPrint: true,
    },
    attractMode: {
      showLogo: true,
      interval: 10,
      slides: [
        {
          id: "default-1",
          imageUrl: "/kiosk-attract-bg.jpg",
          taglines: {
            en: "Welcome to our restaurant!",
            fr: "Bienvenue dans notre restaurant !",
            ar: "أهلاً بكم في مطعمنا!",
            cn: "欢迎来到我们的餐厅！",
            es: "¡Bienvenido a nuestro restaurante!",
          },
        },
      ],
    },
  };
}

export function defaultInvoiceSettings(): InvoiceSettings {
  return {
    taxRate: 0,
    taxName: "TVA",
    invoicePrefix: "INV-",
    currentInvoiceNumber: 1,
    footerMessage: "Thank you for your visit!",
    dailyReportFormat: "thermal",
    showLogo: true,
    showTax: true,
    showCashierName: true,
    showCustomerInfo: false,
  };
}

export function defaultShortcuts(): Shortcuts {
  return {
    open_pos: { key: "F1" },
    open_orders: { key: "F2" },
    open_dashboard: { key: "F3" },
    open_tables: { key: "F4" },
    open_settings: { key: "e", ctrl: false },
    open_more: { key: "r", ctrl: false },
    open_reports: { key: "t", ctrl: false },
    open_cash: { key: "d", ctrl: false },
    open_expenses: { key: "f", ctrl: false },
    open_staff: { key: "g", ctrl: false },
    open_customers: { key: "h", ctrl: false },
  };
}

/** The terminal's own preferences, saved whole under `quenzo_local_settings`. */
export interface LocalSettings {
  soundEnabled: boolean;
  autoMergeCartItems: boolean;
  showChangeDue: boolean;
  changeDueHideDuration: number;
  autoCloseModal: boolean;
  autoCloseDuration: number;
  defaultPaymentMethod: string;
  customerCancellationRiskLimit: number;
  maxHeldOrders: number;
  promotionsEnabled: boolean;
  enablePager: boolean;
  enableWeightSystem: boolean;
  defaultWeightUnit: string;
  enableWhatsAppDriverInvoices: boolean;
  requireCustomerForDelivery: boolean;
  requireDriverForDelivery: boolean;
  enableConfirmDeliveryPay: boolean;
  autoHoldAfterKitchen: boolean;
  autoSendToKitchenAfterDelivery: boolean;
  autoPrintAfterConfirmDelivery: boolean;
  autoPrintDeliveryReceipt: boolean;
  autoPrintInvoiceAfterSendToKitchen: boolean;
  sendToKitchenAfterHold: boolean;
  autoCheckout: boolean;
  printInvoiceAfterAutoCheckout: boolean;
  printKitchenTicketAfterAutoCheckout: boolean;
  sendKitchenDeletionTicket: boolean;
  printKitchenTicketWithPrices: boolean;
  zReportFontSize: number;
  globalFontScale: number;
  kitchenFontScale: number;
  safeAreaTop: number;
  safeAreaBottom: number;
  currencySymbol: string;
  currencyPosition: string;
  currencySpace: boolean;
  invoiceSettings: InvoiceSettings;
  printConfigs: PrintConfigs;
  shortcutsEnabled: boolean;
  shortcuts: Shortcuts;
  defaultBackupFolder: string;
  autoBackupOnExit: boolean;
  escposEnabled: boolean;
  escposPrinterType: string;
  bluetoothPrinterMac: string;
  networkPrinterHost: string;
  networkPrinterPort: number;
  usbPrinterDevice: string;
  printerWidthPx: number;
  escposReceiptsEnabled: boolean;
  escposTimeoutMs: number;
  escposRetries: number;
  escposPrinterProfiles: Record<string, unknown>;
  enableQueueSystem: boolean;
  autoAssignQueueNumber: boolean;
  queueAutoRemoveDelay: number;
  enablePickupSound: boolean;
  enableRecallSupport: boolean;
  queueDisplayColumns: number;
  customerDisplayEnabled: boolean;
  customerDisplayPort: string;
  customerDisplayBaudRate: number;
  customerDisplayParity: string;
  customerDisplayStopBits: number;
  customerDisplayDataBits: number;
  customerDisplayEncoding: string;
  customerDisplayAutoReconnect: boolean;
  customerDisplayWelcomeLine1: string;
  customerDisplayWelcomeLine2: string;
  cashDrawerEnabled: boolean;
  cashDrawerConnectionType: string;
  cashDrawerPrinterHost: string;
  cashDrawerPrinterPort: number;
  cashDrawerComPort: string;
  cashDrawerPulsePin: number;
  cashDrawerPulseOnTime: number;
  cashDrawerPulseOffTime: number;
  cashDrawerOpenCondition: string;
  cashDrawerOpenDelay: number;
  cashDrawerConfirmBeforeManual: boolean;
  cashDrawerAutoReconnect: boolean;
  cashDrawerAssociatedPrinterId: string;
  cashDrawerRequirePin: boolean;
  cashDrawerRequireReason: boolean;
  kiosk: KioskSettings;
}

export function defaultLocalSettings(): LocalSettings {
  return {
    soundEnabled: true,
    autoMergeCartItems: false,
    showChangeDue: true,
    changeDueHideDuration: 2000,
    autoCloseModal: false,
    autoCloseDuration: 4000,
    defaultPaymentMethod: "cash",
    customerCancellationRiskLimit: 3,
    maxHeldOrders: 50,
    promotionsEnabled: false,
    enablePager: false,
    enableWeightSystem: false,
    defaultWeightUnit: "kg",
    enableWhatsAppDriverInvoices: false,
    requireCustomerForDelivery: false,
    requireDriverForDelivery: false,
    enableConfirmDeliveryPay: false,
    autoHoldAfterKitchen: false,
    autoSendToKitchenAfterDelivery: false,
    autoPrintAfterConfirmDelivery: false,
    autoPrintDeliveryReceipt: false,
    autoPrintInvoiceAfterSendToKitchen: false,
    sendToKitchenAfterHold: false,
    autoCheckout: false,
    printInvoiceAfterAutoCheckout: false,
    printKitchenTicketAfterAutoCheckout: false,
    sendKitchenDeletionTicket: false,
    printKitchenTicketWithPrices: false,
    zReportFontSize: 11,
    globalFontScale: 1,
    kitchenFontScale: 1,
    safeAreaTop: 0,
    safeAreaBottom: 0,
    currencySymbol: "DA",
    currencyPosition: "after",
    currencySpace: true,
    invoiceSettings: defaultInvoiceSettings(),
    printConfigs: normalizePrintConfigs(),
    shortcutsEnabled: true,
    shortcuts: defaultShortcuts(),
    defaultBackupFolder: "",
    autoBackupOnExit: true,
    escposEnabled: false,
    escposPrinterType: "bluetooth",
    bluetoothPrinterMac: "",
    networkPrinterHost: "",
    networkPrinterPort: 9100,
    usbPrinterDevice: "",
    printerWidthPx: 384,
    escposReceiptsEnabled: true,
    escposTimeoutMs: 3000,
    escposRetries: 1,
    escposPrinterProfiles: {},
    enableQueueSystem: false,
    autoAssignQueueNumber: true,
    queueAutoRemoveDelay: 5,
    enablePickupSound: true,
    enableRecallSupport: true,
    queueDisplayColumns: 3,
    customerDisplayEnabled: false,
    customerDisplayPort: "",
    customerDisplayBaudRate: 9600,
    customerDisplayParity: "none",
    customerDisplayStopBits: 1,
    customerDisplayDataBits: 8,
    customerDisplayEncoding: "utf-8",
    customerDisplayAutoReconnect: true,
    customerDisplayWelcomeLine1: "Welcome to",
    customerDisplayWelcomeLine2: "Quenzo POS",
    cashDrawerEnabled: false,
    cashDrawerConnectionType: "printer_trigger",
    cashDrawerPrinterHost: "",
    cashDrawerPrinterPort: 9100,
    cashDrawerComPort: "",
    cashDrawerPulsePin: 0,
    cashDrawerPulseOnTime: 40,
    cashDrawerPulseOffTime: 200,
    cashDrawerOpenCondition: "cash_only",
    cashDrawerOpenDelay: 0,
    cashDrawerConfirmBeforeManual: false,
    cashDrawerAutoReconnect: true,
    cashDrawerAssociatedPrinterId: "",
    cashDrawerRequirePin: true,
    cashDrawerRequireReason: false,
    kiosk: defaultKioskSettings(),
  };
}

export const LOCAL_SETTINGS_KEYS = Object.keys(defaultLocalSettings()) as (keyof LocalSettings)[];

/** The terminal's default receipt printer, saved under `quenzo_default_printer`. */
export interface PrinterSettings {
  printerName: string;
  paperSize: string;
  autoPrintAfterPayment: boolean;
  autoPrintCloseModal: boolean;
  autoPrintCloseDelay: number;
  printerCopies: number;
}

export function defaultPrinterSettings(): PrinterSettings {
  return {
    printerName: "",
    paperSize: "Receipt",
    autoPrintAfterPayment: false,
    autoPrintCloseModal: false,
    autoPrintCloseDelay: 3000,
    printerCopies: 1,
  };
}

export const PRINTER_SETTINGS_KEYS = Object.keys(
  defaultPrinterSettings(),
) as (keyof PrinterSettings)[];
