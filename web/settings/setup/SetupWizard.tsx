import { ArrowLeft, ArrowRight, Check, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { isRightToLeft, useTranslation } from "../../i18n/translation";
import { messageOf } from "../../shell/errorMessage";
import { toastError } from "../../shell/providers/toast";
import { Button, cn } from "../../ui";
import { useSystemPrinters } from "../printerList";
import { useSettingsStore } from "../useSettingsStore";
import {
  openingBalanceValid,
  previewAmount,
  registerMethods,
  registerToEdit,
  saveCashStep,
  linkedPrinterNames,
  menuPriceOf,
  saveKitchenStep,
  saveMenuStep,
  WIZARD_STEPS,
  type MenuItemEntry,
} from "./setupSaves";
import {
  BusinessStep,
  CashStep,
  KitchenStep,
  MenuStep,
  PrintingStep,
  type BusinessEntries,
  type CashStepEntries,
  type MenuEntries,
  type PrintingEntries,
} from "./wizardSteps";
import { DEFAULT_PRINTER_PORT, printerPort } from "./networkPrinter";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import { usePrintersStore } from "../../printing/usePrintersStore";

const STEP_LABELS: Record<(typeof WIZARD_STEPS)[number], [string, string]> = {
  business: ["setup.step_business", "Business"],
  cash: ["setup.step_cash", "Cash"],
  printing: ["setup.step_printing", "Printing"],
  kitchen: ["setup.step_kitchen", "Kitchen"],
  menu: ["setup.step_menu", "Menu"],
};
const TITLES: [string, string, string, string][] = [
  [
    "setup.business_title",
    "Business Setup",
    "setup.business_desc",
    "Basic details that appear on receipts and screens.",
  ],
  [
    "setup.cash_title",
    "Cash Management",
    "setup.cash_desc",
    "Set up the cash register that will receive payments.",
  ],
  [
    "setup.printing_title",
    "Printing Setup",
    "setup.printing_desc",
    "Choose how receipts print on this terminal.",
  ],
  [
    "setup.kitchen_title",
    "Kitchen Setup",
    "setup.kitchen_desc",
    "Route orders to your kitchen printers.",
  ],
  [
    "setup.menu_title",
    "Menu Setup",
    "setup.menu_desc",
    "Create your first categories and menu items.",
  ],
];

/** The five-step first-time setup over every other screen. */
export default function SetupWizard({
  onFinish,
  onClose,
}: {
  onFinish: () => void;
  onClose?: () => void;
}) {
  const { t, language } = useTranslation();
  const settings = useSettingsStore.getState();
  const registers = useCashRegisterStore((s) => s.registers);
  const stations = usePrintersStore((s) => s.kitchenStations);
  const categories = useCatalogueStore((s) => s.categories);
  const printers = useSystemPrinters();
  const [step, setStep] = useState(0);
  const [busy, setBusy] = useState(false);

  const [business, setBusiness] = useState<BusinessEntries>(() => ({
    name: settings.restaurantInfo.name ?? "",
    phone: settings.restaurantInfo.phone ?? "",
    logoFile: null,
    logoPreview:
      typeof settings.restaurantInfo.logoUrl === "string" ? settings.restaurantInfo.logoUrl : "",
    symbol: settings.currencySymbol || "$",
    position: settings.currencyPosition || "before",
    space: settings.currencySpace,
  }));
  const [cash, setCash] = useState<CashStepEntries>({
    name: "",
    methods: ["cash"],
    balance: "",
    existing: false,
  });
  const [registerId, setRegisterId] = useState<string | null>(null);
  const [printing, setPrinting] = useState<PrintingEntries>(() => ({
    printerName: settings.printerName ?? "",
    networkHost:
      settings.escposPrinterType === "network" ? (settings.networkPrinterHost ?? "") : "",
    networkPort: String(settings.networkPrinterPort || DEFAULT_PRINTER_PORT),
    copies: settings.printerCopies || 1,
    scale: settings.globalFontScale || 1,
  }));
  // Only the rows the user changed; the others show the stations' links as the store has them
  // now, so stations that load after the wizard opened are shown and saved as they are.
  const [choices, setChoices] = useState<Record<string, string>>({});
  const storePrinters = usePrintersStore((s) => s.printers);
  const stationsLoaded = useSettingsStore((s) => s.settingsLoaded);
  const shownChoices = useMemo(
    () => ({ ...linkedPrinterNames(stations, storePrinters), ...choices }),
    [stations, storePrinters, choices],
  );
  const [menu, setMenu] = useState<MenuEntries>({
    categories: [],
    categoryText: "",
    items: [],
    itemName: "",
    itemPrice: "",
    itemCategory: "",
  });
  const previews = useRef<string[]>([]);

  useEffect(() => {
    void useCashRegisterStore.getState().syncRegisters();
  }, []);
  // The first register loaded fills the cash step once.
  useEffect(() => {
    if (registerId !== null || registers.length === 0) return;
    const register = registerToEdit(registers)!;
    setRegisterId(register.id);
    setCash({
      name: register.name,
      methods: registerMethods(register.accept),
      balance: String(register.initialBalance ?? 0),
      existing: true,
    });
  }, [registers, registerId]);
  useEffect(() => {
    if (business.logoPreview.startsWith("blob:")) previews.current.push(business.logoPreview);
  }, [business.logoPreview]);
  useEffect(() => () => previews.current.forEach((url) => URL.revokeObjectURL(url)), []);

  const money = (n: number) => previewAmount(n, business.symbol, business.position, business.space);
  const existingRegister = registers.find((r) => r.id === registerId);
  const cashValid =
    cash.name.trim() !== "" &&
    cash.methods.length > 0 &&
    (Boolean(existingRegister) || openingBalanceValid(cash.balance));

  async function saveStep(): Promise<void> {
    const store = useSettingsStore.getState();
    switch (WIZARD_STEPS[step]) {
      case "business": {
        const info: Parameters<typeof store.updateRestaurantInfo>[0] = {};
        if (business.name.trim()) info.name = business.name.trim();
        if (business.phone.trim()) info.phone = business.phone.trim();
        if (business.logoFile) info.logoUrl = business.logoFile;
        else if (!business.logoPreview && store.restaurantInfo.logoUrl) info.logoUrl = "";
        if (Object.keys(info).length > 0) void store.updateRestaurantInfo(info);
        void store.setCurrencyFormat({
          symbol: business.symbol.trim() || "$",
          position: business.position,
          space: business.space,
        });
        return;
      }
      case "cash":
        await saveCashStep(cash, existingRegister);
        return;
      case "printing": {
        void store.setPrinterSettings({
          printerName: printing.printerName,
          printerCopies: Math.min(9, Math.max(1, Math.round(printing.copies))),
        });
        // A network printer typed here becomes the direct ESC/POS receipt printer.
        const host = printing.networkHost.trim();
        const port = printerPort(printing.networkPort);
        if (host && port !== null) {
          void store.setBluetoothSettings({
            escposEnabled: true,
            escposPrinterType: "network",
            networkPrinterHost: host,
            networkPrinterPort: port,
          });
        }
        void store.setGlobalFontScale(Math.round(printing.scale * 100) / 100);
        return;
      }
      case "kitchen":
        await saveKitchenStep(choices);
        return;
      case "menu": {
        const categories = [...menu.categories];
        const typed = menu.categoryText.trim();
        const known = (n: string) =>
          [...useCatalogueStore.getState().categories.map((c) => c.name), ...categories].some(
            (c) => c.toLowerCase() === n.toLowerCase(),
          );
        if (typed && !known(typed)) categories.push(typed);
        const items: MenuItemEntry[] = [...menu.items];
        const price = menuPriceOf(menu.itemPrice);
        // A typed item whose price is no amount stays in its fields, with the step, unsaved.
        if (menu.itemName.trim() && menu.itemPrice.trim() && price === null)
          throw new Error(t("number_entry.invalid", "Enter digits only, such as 12.50."));
        if (menu.itemName.trim() && price !== null) {
          const category =
            menu.itemCategory ||
            categories[0] ||
            useCatalogueStore.getState().categories[0]?.name ||
            "";
          if (category) items.push({ name: menu.itemName.trim(), price, category });
        }
        try {
          await saveMenuStep(categories, items);
          setMenu((m) => ({
            ...m,
            categories: [],
            items: [],
            categoryText: "",
            itemName: "",
            itemPrice: "",
          }));
        } catch (error) {
          const pending = (error as { pending?: { categories: string[]; items: MenuItemEntry[] } })
            .pending;
          if (pending)
            setMenu((m) => ({ ...m, ...pending, categoryText: "", itemName: "", itemPrice: "" }));
          throw error;
        }
        return;
      }
    }
  }

  const next = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await saveStep();
      setStep((s) => s + 1);
    } catch (error) {
      toastError(t("setup.save_failed", "Could not save. Please try again."), messageOf(error));
    } finally {
      setBusy(false);
    }
  };

  const rtl = isRightToLeft(language);
  const done = step >= WIZARD_STEPS.length;
  const canSkip = !(WIZARD_STEPS[step] === "cash" && registers.length === 0);

  return (
    <div
      className="fixed inset-0 z-overlay flex items-center justify-center bg-background/80 p-4"
      dir={rtl ? "rtl" : "ltr"}
      role="dialog"
      aria-modal="true"
      aria-labelledby="setup-title"
      data-testid="setup-wizard"
    >
      <div className="flex max-h-full w-full max-w-3xl flex-col overflow-hidden rounded-xl border bg-card shadow-lg">
        <header className="flex items-start justify-between gap-3 border-b p-4">
          <div>
            <h2 id="setup-title" className="text-lg font-semibold">
              {t("setup.title", "First-Time Setup")}
            </h2>
            {!done ? (
              <p className="text-sm text-muted-foreground" data-testid="setup-progress">
                {t("setup.progress", "Setup {{current}}/{{total}}", {
                  current: step + 1,
                  total: WIZARD_STEPS.length,
                })}
              </p>
            ) : null}
          </div>
          {onClose ? (
            <Button
              variant="ghost"
              size="icon"
              aria-label={t("setup.close", "Close")}
              onClick={onClose}
            >
              <X aria-hidden="true" />
            </Button>
          ) : null}
        </header>
        <ol className="flex gap-2 overflow-x-auto border-b px-4 py-2">
          {WIZARD_STEPS.map((id, i) => (
            <li
              key={id}
              className={cn(
                "flex items-center gap-1 rounded-full px-3 py-1 text-xs",
                i === step ? "bg-primary text-primary-foreground" : "text-muted-foreground",
              )}
              aria-current={i === step ? "step" : undefined}
            >
              {i < step ? <Check className="size-3" aria-hidden="true" /> : null}
              {t(...STEP_LABELS[id])}
            </li>
          ))}
        </ol>
        <div className="flex-1 overflow-y-auto p-4">
          {done ? (
            <div className="flex flex-col items-center gap-3 py-8 text-center">
              <h3 className="text-xl font-semibold">
                {t("setup.success_title", "You're all set!")}
              </h3>
              <p>
                {t(
                  "setup.success_desc",
                  "Your restaurant is configured and ready to go. You can change any of these later in Settings.",
                )}
              </p>
              <p className="text-sm text-muted-foreground">
                {t(
                  "setup.skipped_note",
                  "Skipped steps use smart defaults you can adjust anytime.",
                )}
              </p>
              <Button onClick={onFinish} data-testid="setup-finish">
                {t("setup.finish", "Finish Setup")}
              </Button>
            </div>
          ) : (
            <>
              <h3 className="font-semibold">{t(TITLES[step][0], TITLES[step][1])}</h3>
              <p className="mb-4 text-sm text-muted-foreground">
                {t(TITLES[step][2], TITLES[step][3])}
              </p>
              {step === 0 ? (
                <BusinessStep
                  v={business}
                  set={(p) => setBusiness((b) => ({ ...b, ...p }))}
                  t={t}
                />
              ) : null}
              {step === 1 ? (
                <CashStep
                  v={{ ...cash, existing: Boolean(existingRegister) }}
                  set={(p) => setCash((c) => ({ ...c, ...p }))}
                  t={t}
                  balanceValid={openingBalanceValid(cash.balance)}
                />
              ) : null}
              {step === 2 ? (
                <PrintingStep
                  v={printing}
                  set={(p) => setPrinting((x) => ({ ...x, ...p }))}
                  t={t}
                  printers={printers}
                  businessName={business.name.trim() || settings.restaurantInfo.name}
                  phone={business.phone.trim()}
                  money={money}
                />
              ) : null}
              {step === 3 ? (
                <KitchenStep
                  stations={stations}
                  stationsLoading={!stationsLoaded}
                  mapping={shownChoices}
                  choose={(id, name) => setChoices((c) => ({ ...c, [id]: name }))}
                  printers={printers}
                  t={t}
                />
              ) : null}
              {step === 4 ? (
                <MenuStep
                  v={menu}
                  set={(p) => setMenu((m) => ({ ...m, ...p }))}
                  existing={categories.map((c) => c.name)}
                  t={t}
                  money={money}
                  symbol={business.symbol.trim() || "$"}
                />
              ) : null}
            </>
          )}
        </div>
        {!done ? (
          <footer className="flex items-center justify-between gap-2 border-t p-4">
            {step > 0 && !busy ? (
              <Button
                variant="ghost"
                onClick={() => setStep((s) => s - 1)}
                data-testid="setup-back"
              >
                <ArrowLeft className="rtl:rotate-180" aria-hidden="true" />
                {t("setup.back", "Back")}
              </Button>
            ) : (
              <span />
            )}
            <div className="flex gap-2">
              {canSkip ? (
                <Button
                  variant="outline"
                  disabled={busy}
                  onClick={() => setStep((s) => s + 1)}
                  data-testid="setup-skip"
                >
                  {t("setup.skip", "Skip")}
                </Button>
              ) : null}
              <Button
                loading={busy}
                disabled={
                  busy ||
                  (WIZARD_STEPS[step] === "cash" && !cashValid) ||
                  (WIZARD_STEPS[step] === "printing" && printerPort(printing.networkPort) === null)
                }
                onClick={() => void next()}
                data-testid="setup-next"
              >
                {t("setup.save_continue", "Save & Continue")}
                <ArrowRight className="rtl:rotate-180" aria-hidden="true" />
              </Button>
            </div>
          </footer>
        ) : null}
      </div>
    </div>
  );
}
