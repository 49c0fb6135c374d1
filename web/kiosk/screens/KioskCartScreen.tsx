import {
  AlertTriangle,
  Check,
  CreditCard,
  Layers,
  LayoutList,
  Minus,
  Pencil,
  Plus,
  ShoppingCart,
  StickyNote,
  Trash2,
  X,
} from "lucide-react";
import { useState } from "react";
import { PosKeyboard } from "../../pos/core/PosKeyboard";
import type { CartLine } from "../../pos/orders/cartLines";
import { usePosStore, selectTotal } from "../../pos/state/usePosStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { cn, Dialog, DialogContent, DialogDescription, DialogTitle } from "../../ui";
import { offeredSupplements } from "../kioskLayout";
import { useKioskSessionStore } from "../kioskSession";
import { KioskBackButton, KioskButton, KioskPrice, START_BRAND, useBrand } from "../kioskParts";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";

export function KioskCartScreen() {
  const { t } = useTranslation();
  const items = usePosStore((s) => s.orderItems);
  const total = usePosStore(selectTotal);
  const kiosk = useSettingsStore((s) => s.kiosk);
  const products = useCatalogueStore((s) => s.products);
  const catalogue = useCatalogueStore((s) => s.supplements);
  const setKioskSettings = useSettingsStore((s) => s.setKioskSettings);
  const brand = useBrand(START_BRAND);
  const [noteLine, setNoteLine] = useState<{ cartId: string; text: string } | null>(null);
  const [supplementLine, setSupplementLine] = useState<string | null>(null);
  const [confirmClear, setConfirmClear] = useState(false);
  const session = useKioskSessionStore.getState;
  const pos = usePosStore.getState;
  const compact = kiosk?.compactCart === true;
  const showPrices = kiosk?.showProductPrices !== false;
  const showNotes = kiosk?.showNotes !== false;
  const showSupplements = kiosk?.showSupplements !== false;
  const maxQuantity = Number(kiosk?.maxItemQuantity) || 99;
  const productOf = (line: CartLine) => products.find((p) => p.id === line.id);

  if (items.length === 0)
    return (
      <div className="kiosk-screen kiosk-empty">
        <ShoppingCart className="h-24 w-24 kiosk-muted" />
        <h2 className="kiosk-title">{t("kiosk.cart_empty", "Your cart is empty")}</h2>
        <KioskButton style={{ background: brand }} onClick={() => session().setStep("MENU")}>
          {t("kiosk.explore_menu", "Explore Menu")}
        </KioskButton>
      </div>
    );

  const clear = () => {
    if (kiosk?.confirmEmptyCart !== false) setConfirmClear(true);
    else pos().clearCart();
  };
  const editingLine = items.find((l) => l.cartId === supplementLine);
  const offeredForEdit = editingLine
    ? offeredSupplements(catalogue, productOf(editingLine) ?? { supplementIds: [] })
    : [];

  return (
    <div className="kiosk-screen kiosk-cart">
      <header className="kiosk-header">
        <KioskBackButton
          label={t("common.back", "Back")}
          onClick={() => session().setStep("MENU")}
        />
        <div>
          <h1 className="kiosk-title">{t("order_label", "Order")}</h1>
          <p className="kiosk-muted">{t("summary", "Summary")}</p>
        </div>
        <div className="kiosk-header-end">
          <button
            type="button"
            className="kiosk-icon-button"
            title={
              compact
                ? t("kiosk.switch_detailed", "Switch to detailed view")
                : t("kiosk.switch_compact", "Switch to compact view")
            }
            onClick={() => void setKioskSettings({ compactCart: !compact })}
          >
            {compact ? <LayoutList className="h-6 w-6" /> : <Layers className="h-6 w-6" />}
          </button>
          <button type="button" className="kiosk-icon-button" onClick={clear}>
            <Trash2 className="h-6 w-6" />
            <span className="kiosk-wide-only">{t("clear", "Clear")}</span>
          </button>
        </div>
      </header>
      <div className="kiosk-cart-body">
        <ul className="kiosk-cart-lines">
          {items.map((line) => {
            const product = productOf(line);
            const canSupplement = showSupplements && (product?.supplementIds?.length ?? 0) > 0;
            return (
              <li key={line.cartId} className="kiosk-cart-line" data-testid="kiosk-cart-line">
                <img src={line.image || "/placeholder.svg"} alt="" className="kiosk-line-image" />
                <div className="kiosk-line-main">
                  <strong>{line.name}</strong>
                  {showPrices && (
                    <span style={{ color: brand }}>
                      <KioskPrice amount={line.totalPrice} />
                    </span>
                  )}
                  <div className="flex flex-wrap gap-1">
                    {line.selectedVariant && (
                      <span className="kiosk-chip">{line.selectedVariant.name}</span>
                    )}
                    {line.selectedAddons.map((a) => (
                      <span
                        key={a.id}
                        className="kiosk-chip"
                        style={{ background: `${brand}15`, color: brand }}
                      >
                        + {a.name} (<KioskPrice amount={a.price} />)
                        <button
                          type="button"
                          aria-label="×"
                          onClick={() =>
                            pos().updateItem(line.cartId, {
                              selectedAddons: line.selectedAddons.filter((x) => x.id !== a.id),
                            })
                          }
                        >
                          <X className="h-4 w-4" />
                        </button>
                      </span>
                    ))}
                    {showNotes && line.note && (
                      <span className="kiosk-chip">
                        "{line.note}"
                        <button
                          type="button"
                          aria-label="×"
                          onClick={() => pos().updateItem(line.cartId, { note: "" })}
                        >
                          <X className="h-4 w-4" />
                        </button>
                      </span>
                    )}
                  </div>
                  <div className="flex flex-wrap gap-2">
                    {canSupplement &&
                      (compact ? (
                        <button
                          type="button"
                          className="kiosk-icon-button"
                          title={t("kiosk.add_supplements", "Add Supplements")}
                          onClick={() => setSupplementLine(line.cartId)}
                        >
                          <Plus className="h-5 w-5" />
                        </button>
                      ) : (
                        <button
                          type="button"
                          className="kiosk-small-button"
                          onClick={() => setSupplementLine(line.cartId)}
                        >
                          + {t("addons", "Add-ons")}
                        </button>
                      ))}
                    {showNotes &&
                      (compact ? (
                        <button
                          type="button"
                          className="kiosk-icon-button"
                          title={t("kiosk.add_note", "Add note")}
                          onClick={() =>
                            setNoteLine({ cartId: line.cartId, text: line.note ?? "" })
                          }
                        >
                          <StickyNote className="h-5 w-5" />
                        </button>
                      ) : (
                        <button
                          type="button"
                          className="kiosk-small-button"
                          onClick={() =>
                            setNoteLine({ cartId: line.cartId, text: line.note ?? "" })
                          }
                        >
                          {t("note_label", "Note")}
                        </button>
                      ))}
                  </div>
                </div>
                <div className="kiosk-line-side">
                  {kiosk?.allowQuantityEditing !== false && (
                    <div className="kiosk-quantity">
                      <button
                        type="button"
                        aria-label="-"
                        onClick={() => pos().updateQuantity(line.cartId, -1)}
                      >
                        <Minus className="h-5 w-5" />
                      </button>
                      <strong>{line.quantity}</strong>
                      <button
                        type="button"
                        aria-label="+"
                        onClick={() => {
                          if (line.quantity < maxQuantity) pos().updateQuantity(line.cartId, 1);
                        }}
                      >
                        <Plus className="h-5 w-5" />
                      </button>
                    </div>
                  )}
                  <button
                    type="button"
                    className="kiosk-icon-button"
                    aria-label={t("common.edit", "Edit")}
                    onClick={() => {
                      if (product) session().openEditModal(product, line.cartId);
                    }}
                  >
                    <Pencil className="h-5 w-5" />
                  </button>
                  <button
                    type="button"
                    className="kiosk-icon-button"
                    aria-label={t("common.delete", "Delete")}
                    onClick={() => pos().removeFromCart(line.cartId)}
                  >
                    <Trash2 className="h-5 w-5" />
                  </button>
                </div>
              </li>
            );
          })}
        </ul>
        <aside className="kiosk-cart-side">
          <KioskButton
            style={{ background: brand }}
            data-testid="kiosk-confirm"
            onClick={() => session().setStep("CONFIRM_ORDER")}
          >
            <CreditCard className="h-7 w-7" />
            {t("kiosk.confirm_print_order", "Confirm & Print Order")}
            <KioskPrice amount={total} />
          </KioskButton>
          <KioskButton variant="secondary" onClick={() => session().setStep("MENU")}>
            {t("kiosk.add_more_items", "Add More Items")}
          </KioskButton>
        </aside>
      </div>
      <footer className="kiosk-muted kiosk-footer kiosk-wide-only">
        {t("kiosk.fast_payment", "Fast Payment")} · {t("kiosk.secure_order", "Secure Order")} ·{" "}
        {t("kiosk.contactless", "Contactless Experience")}
      </footer>

      <Dialog open={noteLine !== null} onOpenChange={(open) => !open && setNoteLine(null)}>
        <DialogContent size="lg">
          <DialogTitle>{t("kiosk.item_note", "Item Note")}</DialogTitle>
          {noteLine && (
            <>
              {/* The keyboard draws no field of its own here: the guest sees the note as typed. */}
              <output
                data-testid="kiosk-note-text"
                aria-label={t("kiosk.item_note", "Item Note")}
                className={cn(
                  "min-h-14 whitespace-pre-wrap break-words rounded-lg border border-border px-4 py-3 text-lg",
                  !noteLine.text && "text-muted-foreground",
                )}
              >
                {noteLine.text || t("orders.view.item_note_placeholder", "Add note to item...")}
              </output>
              <PosKeyboard
                value={noteLine.text}
                onChange={(text) => setNoteLine({ ...noteLine, text })}
                onSubmit={() => {
                  pos().updateItem(noteLine.cartId, { note: noteLine.text });
                  setNoteLine(null);
                }}
                onClose={() => setNoteLine(null)}
                targetLabel={t("kiosk.item_note", "Item Note")}
                hideHeader
              />
              <div className="flex justify-end gap-3">
                <KioskButton variant="secondary" onClick={() => setNoteLine(null)}>
                  {t("common.cancel", "Cancel")}
                </KioskButton>
                <KioskButton
                  style={{ background: brand }}
                  onClick={() => {
                    pos().updateItem(noteLine.cartId, { note: noteLine.text });
                    setNoteLine(null);
                  }}
                >
                  {t("kiosk.save_note", "Save Note")}
                </KioskButton>
              </div>
            </>
          )}
        </DialogContent>
      </Dialog>

      <Dialog
        open={editingLine !== undefined}
        onOpenChange={(open) => !open && setSupplementLine(null)}
      >
        <DialogContent size="lg">
          <DialogTitle>{t("kiosk.supplements", "Supplements")}</DialogTitle>
          <DialogDescription>
            {t("kiosk.supplements_desc", "Enhance your flavor")}
          </DialogDescription>
          {editingLine && offeredForEdit.length === 0 && (
            <div className="kiosk-muted">
              <p>{t("kiosk.no_supplements", "No supplements available")}</p>
              <p>
                {t("kiosk.no_supplements_desc", "This item doesn't have any optional modifiers.")}
              </p>
            </div>
          )}
          {editingLine && (
            <div className="grid grid-cols-2 gap-3">
              {offeredForEdit.map((s) => {
                const on = editingLine.selectedAddons.some((a) => a.id === s.id);
                return (
                  <button
                    key={s.id}
                    type="button"
                    className="kiosk-option"
                    aria-pressed={on}
                    style={on ? { borderColor: brand } : undefined}
                    onClick={() =>
                      pos().updateItem(editingLine.cartId, {
                        selectedAddons: on
                          ? editingLine.selectedAddons.filter((a) => a.id !== s.id)
                          : [...editingLine.selectedAddons, s],
                      })
                    }
                  >
                    <span>{s.name}</span>
                    <KioskPrice amount={s.price} />
                    {on && <Check className="h-5 w-5" style={{ color: brand }} />}
                  </button>
                );
              })}
            </div>
          )}
          <KioskButton style={{ background: brand }} onClick={() => setSupplementLine(null)}>
            {t("kiosk.confirm_close", "Confirm & Close")}
          </KioskButton>
        </DialogContent>
      </Dialog>

      <Dialog open={confirmClear} onOpenChange={setConfirmClear}>
        <DialogContent size="sm">
          <AlertTriangle className="h-12 w-12 text-destructive" />
          <DialogTitle>{t("pos.cart.clear_confirm_title", "Clear Cart?")}</DialogTitle>
          <DialogDescription>
            {t(
              "kiosk.clear_confirm_desc",
              "This will remove all items from your order. This action cannot be undone.",
            )}
          </DialogDescription>
          <div className="flex justify-end gap-3">
            <KioskButton variant="secondary" onClick={() => setConfirmClear(false)}>
              {t("common.cancel", "Cancel")}
            </KioskButton>
            <KioskButton
              variant="black"
              onClick={() => {
                pos().clearCart();
                setConfirmClear(false);
              }}
            >
              <Trash2 className="h-6 w-6" />
              {t("kiosk.clear_all", "Clear All")}
            </KioskButton>
          </div>
        </DialogContent>
      </Dialog>
    </div>
  );
}
