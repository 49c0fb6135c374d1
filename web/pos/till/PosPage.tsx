import { ShoppingCart } from "lucide-react";
import {
  memo,
  useCallback,
  useEffect,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
  type Ref,
} from "react";
import { useShallow } from "zustand/react/shallow";
import type { ProductOption } from "../../catalogue/productsApi";
import { useCashRegisterStore } from "../../cash/useCashRegisterStore";
import { useCustomerStore } from "../../customers/useCustomerStore";
import { loadCustomerDisplayManager } from "../../settings/deviceManagers";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useCloudStore } from "../../shell/cloud/useCloudStore";
import { useTranslation } from "../../i18n/translation";
import { afterNextPaint, cn } from "../../ui";
import { CartPanel } from "../cart/CartPanel";
import {
  handleConfirmPayment,
  quickPay,
  setPaymentOpen,
  useCheckoutStore,
} from "../checkout/checkout";
import { PaymentModal } from "../payment/PaymentModal";
import { PaymentSuccessDialog } from "../payment/PaymentSuccessDialog";
import { PosTopBar } from "./PosTopBar";
import { ProductModal } from "./ProductModal";
import { addFlowOf } from "./tillCatalogue";
import { TillMenu } from "./TillMenu";
import { SupplementsModal } from "../cart/SupplementsModal";
import { tillSlots } from "./tillSlots";
import type { TillSlots } from "../core/tillSlotTypes";
import { useTillGuard } from "../core/tillRights";
import { selectTaxAmount, selectTotal, usePosStore } from "../state/usePosStore";
import { WeightInputModal } from "../cart/WeightInputModal";
import { onClosedElsewhere } from "../state/closedElsewhere";
import type { Product } from "../../catalogue/catalogueForms";

const SEARCH_DEBOUNCE_MS = 300;

/**
 * Keeps the pole display on the last line and the total; idle when the cart empties. A component
 * of its own, so a new cart line wakes only this and not the whole page.
 */
const PoleDisplay = memo(function PoleDisplay() {
  const paying = useCheckoutStore((s) => s.paymentOpen);
  const { lines, total } = usePosStore(
    useShallow((s) => ({ lines: s.orderItems, total: selectTotal(s) })),
  );
  const welcome1 = useSettingsStore((s) => s.customerDisplayWelcomeLine1);
  const welcome2 = useSettingsStore((s) => s.customerDisplayWelcomeLine2);
  useEffect(() => {
    if (paying) return;
    const last = lines[lines.length - 1];
    let superseded = false;
    // After the frame that shows the new line: the display's module and its write need not hold
    // it back, and a newer change meanwhile makes this one moot.
    afterNextPaint(() => {
      if (superseded) return;
      loadCustomerDisplayManager()
        .then((display) => {
          if (!display) return;
          if (!last) display.showIdle(welcome1, welcome2);
          else display.updateCart(last.name, last.quantity, last.basePrice, total);
        })
        .catch((error) => console.error("[POS] Failed to update customer display:", error));
    });
    return () => {
      superseded = true;
    };
  }, [lines, total, paying, welcome1, welcome2]);
  return null;
});

/** The cart's button below 768 px, with the number of items. */
const ViewCartButton = memo(function ViewCartButton({ onClick }: { onClick(): void }) {
  const { t } = useTranslation();
  const itemCount = usePosStore((s) => s.orderItems.reduce((sum, l) => sum + l.quantity, 0));
  return (
    <button
      type="button"
      data-testid="view-cart"
      onClick={onClick}
      className="fixed bottom-4 start-1/2 flex w-4/5 max-w-[400px] -translate-x-1/2 items-center justify-center gap-2 rounded-full bg-primary py-3 font-semibold text-primary-foreground shadow-lg md:hidden rtl:translate-x-1/2"
    >
      <ShoppingCart className="size-5" aria-hidden="true" />
      {t("view_cart", "View cart")}
      {itemCount > 0 && (
        <span className="rounded-full bg-brand px-2 text-xs text-brand-foreground">
          {itemCount}
        </span>
      )}
    </button>
  );
});

/** The payment dialog with the order's total and customer as they change. */
const TillPayment = memo(function TillPayment({
  setPaymentModalOpen,
}: {
  setPaymentModalOpen(open: boolean, quick: boolean): void;
}) {
  const paying = useCheckoutStore((s) => s.paymentOpen);
  // The total only while the dialog is open: closed, a new line need not draw it.
  const { total, customer } = usePosStore(
    useShallow((s) => ({ total: paying ? selectTotal(s) : 0, customer: s.selectedCustomer })),
  );
  const tax = usePosStore((s) => (paying ? selectTaxAmount(s) : 0));
  // The customer as the customers store holds it now: credit switched on elsewhere shows at once.
  const stored = useCustomerStore((s) =>
    customer ? s.customers.find((c) => c.id === customer.id) : undefined,
  );
  const current = useMemo(
    () => (customer && stored ? { ...customer, ...stored } : customer),
    [customer, stored],
  );
  const registers = useCashRegisterStore((s) => s.registers);
  // Paid or closed on another terminal: the dialog closes with the till's message.
  useEffect(() => onClosedElsewhere(() => setPaymentOpen(false)), []);
  const activeRegisters = useMemo(
    () => registers.filter((r) => r.status === "active"),
    [registers],
  );
  return (
    <PaymentModal
      open={paying}
      onOpenChange={(open) => setPaymentModalOpen(open, false)}
      total={total}
      tax={tax}
      customer={current}
      cashHandedOver
      registers={activeRegisters}
      onConfirm={(tenders, tip, isTerm, dueDate, registerId, change) =>
        handleConfirmPayment(tenders, tip, isTerm, dueDate, registerId, false, change)
      }
    />
  );
});

/** Opens the page's subscriptions and loads what the till reads; all closed on leaving. */
function useTillStartup() {
  useEffect(() => {
    let left = false;
    const unsubscribes: (() => void)[] = [];
    useCustomerStore
      .getState()
      .syncCustomers()
      .catch((error) => console.error("[POS] Background syncData failed:", error));
    const pos = usePosStore.getState();
    pos.syncTables().catch((error) => console.error("[POS] Table sync failed:", error));
    // A client terminal loads no registers at start, and payment needs them.
    const cash = useCashRegisterStore.getState();
    if (cash.registers.length === 0)
      cash.syncRegisters().catch((error) => console.error("[POS] Register sync failed:", error));
    for (const subscribe of [
      pos.subscribeToKioskOrders,
      pos.subscribeToPendingOrders,
      pos.subscribeToTableUpdates,
    ])
      subscribe()
        .then((unsubscribe) => (left ? unsubscribe() : unsubscribes.push(unsubscribe)))
        .catch((error) => console.error("[POS] Subscription failed:", error));
    return () => {
      left = true;
      for (const unsubscribe of unsubscribes) unsubscribe();
    };
  }, []);
}

/** What opens the panels plugged into the till. */
interface SlotOpeners {
  openHeldOrders(): void;
  openKioskOrders(): void;
}

/**
 * The panels plugged into the till and the kiosk scan listener, mounted for the page's life.
 * Their open flags live here, so opening one redraws that panel and not the page.
 */
const SlotDialogs = memo(function SlotDialogs({
  slots,
  ref,
}: {
  slots: TillSlots;
  ref: Ref<SlotOpeners>;
}) {
  const [heldOpen, setHeldOpen] = useState(false);
  const [kioskOpen, setKioskOpen] = useState(false);
  const [kioskFocus, setKioskFocus] = useState<string | null>(null);
  const onlineOpen = useCloudStore((s) => s.onlineOrdersModalOpen);
  useImperativeHandle(
    ref,
    () => ({ openHeldOrders: () => setHeldOpen(true), openKioskOrders: () => setKioskOpen(true) }),
    [],
  );
  const { installScanListener } = slots;
  useEffect(() => {
    if (!installScanListener) return;
    return installScanListener((id) => {
      setKioskFocus(id);
      setKioskOpen(true);
    });
  }, [installScanListener]);
  const { HeldOrdersDialog, KioskOrdersDialog, OnlineOrdersDialog } = slots;
  return (
    <>
      {HeldOrdersDialog && <HeldOrdersDialog open={heldOpen} onOpenChange={setHeldOpen} />}
      {KioskOrdersDialog && (
        <KioskOrdersDialog
          open={kioskOpen}
          focusOrderId={kioskFocus}
          onOpenChange={(open) => {
            setKioskOpen(open);
            if (!open) setKioskFocus(null);
          }}
        />
      )}
      {OnlineOrdersDialog && (
        <OnlineOrdersDialog
          open={onlineOpen}
          onOpenChange={useCloudStore.getState().setOnlineOrdersModalOpen}
        />
      )}
    </>
  );
});

export default function PosPage({ slots = tillSlots }: { slots?: TillSlots }) {
  const { t } = useTranslation();
  const { allowed } = useTillGuard();
  const weightSystem = useSettingsStore((s) => s.enableWeightSystem);
  // Only the store's actions: the page itself does not redraw when a line is added.
  const addToCart = usePosStore((s) => s.addToCart);
  const addWeightItemToCart = usePosStore((s) => s.addWeightItemToCart);
  const [search, setSearch] = useState("");
  const [debouncedSearch, setDebouncedSearch] = useState("");
  const [optionsProduct, setOptionsProduct] = useState<Product | null>(null);
  const [weighedProduct, setWeighedProduct] = useState<Product | null>(null);
  const [supplementsFor, setSupplementsFor] = useState<string | null>(null);
  const setSupplementsModalOpen = useCallback(
    (open: boolean, cartId: string | null) => setSupplementsFor(open ? cartId : null),
    [],
  );
  const [cartOpen, setCartOpen] = useState(false);

  useTillStartup();
  const openers = useRef<SlotOpeners>(null);
  const openHeldOrders = useCallback(() => openers.current?.openHeldOrders(), []);
  const openKioskOrders = useCallback(() => openers.current?.openKioskOrders(), []);
  useEffect(() => {
    const timer = setTimeout(() => setDebouncedSearch(search), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [search]);

  const onAdd = useCallback(
    (product: Product) => {
      if (!allowed("pos_add_item")) return;
      const flow = addFlowOf(product, weightSystem);
      if (flow === "weight") return setWeighedProduct(product);
      if (flow === "options") return setOptionsProduct(product);
      addToCart(product, [], null);
    },
    [addToCart, allowed, weightSystem],
  );
  const setPaymentModalOpen = useCallback((open: boolean, quick: boolean) => {
    if (open) quickPay(quick);
    else setPaymentOpen(false);
  }, []);
  const closeCart = useCallback(() => setCartOpen(false), []);
  // The dialogs a tap may open, built again only when one opens or closes.
  const addDialogs = useMemo(
    () => (
      <>
        <ProductModal
          open={optionsProduct !== null}
          onOpenChange={(open) => !open && setOptionsProduct(null)}
          product={optionsProduct}
          onAddToCart={(product, addonIds, variant: ProductOption | null) =>
            addToCart(product, addonIds, variant)
          }
        />
        <SupplementsModal
          open={supplementsFor !== null}
          onOpenChange={(open) => !open && setSupplementsFor(null)}
          parentCartId={supplementsFor}
        />
        <WeightInputModal
          isOpen={weighedProduct !== null}
          onClose={() => setWeighedProduct(null)}
          product={weighedProduct}
          onConfirm={(weight, unitPrice) => {
            if (weighedProduct)
              addWeightItemToCart(
                weighedProduct,
                weight,
                weighedProduct.weightUnit || "kg",
                unitPrice,
              );
            setWeighedProduct(null);
          }}
        />
      </>
    ),
    [optionsProduct, supplementsFor, weighedProduct, addToCart, addWeightItemToCart],
  );

  return (
    <div data-testid="pos-page" className="flex h-screen flex-col bg-background">
      <PosTopBar search={search} onSearchChange={setSearch} />
      <div className="flex min-h-0 flex-1">
        <main className="flex min-w-0 flex-1 flex-col p-3 pb-20 md:pb-3">
          <TillMenu search={debouncedSearch} onAdd={onAdd} />
        </main>
        {cartOpen && (
          <button
            type="button"
            aria-label={t("common.close", "Close")}
            className="fixed inset-0 z-overlay bg-foreground/40 backdrop-blur-sm md:hidden"
            onClick={() => setCartOpen(false)}
          />
        )}
        <div
          className={cn(
            "border-s border-border",
            "max-md:fixed max-md:inset-y-0 max-md:end-0 max-md:z-overlay max-md:w-[min(88vw,340px)] max-md:transition-transform max-md:landscape:w-[min(65vw,320px)]",
            cartOpen
              ? "max-md:translate-x-0"
              : "max-md:translate-x-full max-md:rtl:-translate-x-full",
            "md:w-[320px] lg:w-[350px] xl:w-[400px]",
          )}
        >
          {/* A layout boundary, so a new cart row lays out only the cart and not the page. It is
              not the flex item itself: a flex item is laid out with its row, contained or not. */}
          <div className="h-full [contain:strict]">
            <CartPanel
              slots={slots}
              openHeldOrders={openHeldOrders}
              openKioskOrders={openKioskOrders}
              setPaymentModalOpen={setPaymentModalOpen}
              setSupplementsModalOpen={setSupplementsModalOpen}
              onClose={closeCart}
            />
          </div>
        </div>
      </div>
      <ViewCartButton onClick={() => setCartOpen(true)} />
      {addDialogs}
      <SlotDialogs slots={slots} ref={openers} />
      <TillPayment setPaymentModalOpen={setPaymentModalOpen} />
      <PaymentSuccessDialog />
      <PoleDisplay />
    </div>
  );
}
