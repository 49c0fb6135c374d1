import { Check, Minus, Plus, X } from "lucide-react";
import { memo, useEffect, useRef, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { MessageModal } from "../../pos/cart/MessageModal";
import { WeightInputModal } from "../../pos/cart/WeightInputModal";
import type { CartVariant } from "../../pos/orders/cartLines";
import { usePosStore } from "../../pos/state/usePosStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { flyToCart } from "../flyToCart";
import { linePrice, offeredSupplements, type OfferedSupplement } from "../kioskLayout";
import { useKioskSessionStore } from "../kioskSession";
import { KioskButton, KioskPrice, MENU_BRAND, useBrand } from "../kioskParts";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import type { Product } from "../../catalogue/catalogueForms";

const STANDARD_ID = "standard";

function standardOption(product: Product, label: string): CartVariant {
  return { id: STANDARD_ID, name: label, price: product.price };
}

/** The kiosk's own frame: its classes (theme, motion), its direction and its colours. */
export interface KioskFrame {
  className: string;
  dir: "rtl" | "ltr";
  style: CSSProperties;
}

/** What the guest has chosen in one opening of the dialog. */
interface DialogLine {
  opening: number;
  quantity: number;
  variant: CartVariant | null;
  chosen: OfferedSupplement[];
  note: string;
}

/** The pads a dialog opens over itself: none at an opening. */
const NO_PADS = { note: false, noteOpen: false, weightOpen: false };

// Built once: the same elements at every render, so a refill of the dialog leaves its icons be.
const CLOSE_ICON = <X className="h-7 w-7" />;
const LESS_ICON = <Minus className="h-6 w-6" />;
const MORE_ICON = <Plus className="h-6 w-6" />;

/**
 * The dialog that adds a product to the cart or edits a cart line. Open, it stands on the page's
 * body, as the kit's dialogs do, in a frame that lays out nothing and hands the kiosk's colours,
 * fonts and direction down to it. Built hidden once the menu is up and the page is idle, it then
 * stays: closed, its frame is hidden, and each opening, the first one too, fills the same tree
 * with its product rather than building one.
 */
export function KioskProductModal({ frame }: { frame: KioskFrame }) {
  const open = useKioskSessionStore((s) => s.isProductModalOpen);
  const selected = useKioskSessionStore((s) => s.selectedProduct);
  const selectedEditing = useKioskSessionStore((s) => s.editingItemCartId);
  const opening = useKioskSessionStore((s) => s.productOpenings);
  // The last opening's product, kept while the dialog is closed.
  const [kept, setKept] = useState<{ product: Product; editing: string | null } | null>(null);
  const menuShown = useKioskSessionStore((s) => s.step === "MENU");
  const firstDish = useCatalogueStore((s) => s.products[0]);
  useEffect(() => {
    if (kept || !menuShown || !firstDish) return;
    return whenIdle(() => setKept((k) => k ?? { product: firstDish, editing: null }));
  }, [kept, menuShown, firstDish]);
  let shown = kept;
  if (open && selected && (kept?.product !== selected || kept.editing !== selectedEditing)) {
    shown = { product: selected, editing: selectedEditing };
    setKept(shown);
  }
  if (!shown) return null;
  const visible = open && selected !== null;
  return createPortal(
    <div
      className={frame.className}
      dir={frame.dir}
      hidden={!visible}
      style={visible ? { ...frame.style, display: "contents" } : frame.style}
    >
      <ProductDialog product={shown.product} editing={shown.editing} opening={opening} />
    </div>,
    document.body,
  );
}

/** Runs `work` once the page is idle; answers what cancels it. */
function whenIdle(work: () => void): () => void {
  if (typeof requestIdleCallback === "function") {
    const id = requestIdleCallback(work, { timeout: 2000 });
    return () => cancelIdleCallback(id);
  }
  const id = setTimeout(work, 200);
  return () => clearTimeout(id);
}

/** What an opening starts from: the cart line being edited, else a fresh line of `product`. */
function startingLine(
  product: Product,
  editing: string | null,
  standardLabel: string,
  opening: number,
): DialogLine {
  const line = editing
    ? usePosStore.getState().orderItems.find((l) => l.cartId === editing)
    : undefined;
  if (line)
    return {
      opening,
      quantity: line.isWeight ? Number(line.weight) || 1 : line.quantity,
      variant: line.selectedVariant ?? null,
      chosen: line.selectedAddons.map((a) => ({
        id: a.id,
        name: a.name,
        price: Number(a.price) || 0,
      })),
      note: line.note ?? "",
    };
  return {
    opening,
    quantity: 1,
    variant: product.variants.length > 0 ? standardOption(product, standardLabel) : null,
    chosen: [],
    note: "",
  };
}

// Memoised: a closing only hides the frame, and leaves the dialog's tree be.
const ProductDialog = memo(function ProductDialog({
  product,
  editing,
  opening,
}: {
  product: Product;
  editing: string | null;
  opening: number;
}) {
  const { t } = useTranslation();
  const kiosk = useSettingsStore((s) => s.kiosk);
  const catalogue = useCatalogueStore((s) => s.supplements);
  const brand = useBrand(MENU_BRAND);
  const standardLabel = t("kiosk.standard", "Standard");
  // Taken at each opening: the label only names the preset, and a language change must not reset
  // the dialog.
  const [line, setLine] = useState(() => startingLine(product, editing, standardLabel, opening));
  // The note pad mounts once the guest asks for it: mounted, it watches the screen's width.
  const [pads, setPads] = useState(NO_PADS);
  const picture = useRef<HTMLDivElement>(null);
  const footer = useRef<HTMLDivElement>(null);
  if (line.opening !== opening) {
    // A new opening: React renders the dialog again at once, from the fresh line, so this pass
    // builds nothing.
    setLine(startingLine(product, editing, standardLabel, opening));
    setPads(NO_PADS);
    return null;
  }
  const { quantity, variant, chosen, note } = line;
  const setQuantity = (next: (q: number) => number) =>
    setLine((l) => ({ ...l, quantity: next(l.quantity) }));
  const setNoteOpen = (noteOpen: boolean) => setPads((p) => ({ ...p, noteOpen }));
  const setWeightOpen = (weightOpen: boolean) => setPads((p) => ({ ...p, weightOpen }));

  const showImage = kiosk?.showProductImages !== false;
  const offered = kiosk?.showSupplements !== false ? offeredSupplements(catalogue, product) : [];
  const weighed = product.isWeight === true;
  const unit = variant ? variant.price : product.price;
  const extras = chosen.reduce((s, a) => s + a.price, 0);
  const price = linePrice(unit, extras, quantity, weighed ? quantity : null);
  const options = product.variants.length
    ? [standardOption(product, standardLabel), ...product.variants]
    : [];
  const picked = (id: string) => chosen.some((a) => a.id === id);
  const close = () => useKioskSessionStore.getState().closeProductModal();

  const confirm = () => {
    const pos = usePosStore.getState();
    if (editing) {
      pos.updateItem(editing, {
        selectedVariant: variant ?? undefined,
        selectedAddons: chosen,
        basePrice: unit,
        note,
        ...(weighed ? { quantity: 1, weight: quantity } : { quantity }),
      });
    } else {
      pos.addToCart(
        product,
        chosen.map((a) => a.id),
        variant,
        quantity,
        note,
      );
      flyToCart(
        picture.current ?? footer.current,
        { name: product.name, image: showImage ? product.image : undefined },
        brand,
        kiosk?.reducedMotion === true,
      );
    }
    close();
  };

  return (
    <div className="kiosk-modal" role="dialog" aria-modal="true" aria-label={product.name}>
      <div className="kiosk-modal-backdrop" onClick={close} />
      <div className="kiosk-modal-panel">
        {showImage && (
          <div className="kiosk-modal-picture" ref={picture}>
            {/* Decoded beside the frame that opens the dialog, not before it; one element per
                picture, so a refill never shows the last product's picture while the next loads. */}
            <img
              key={product.image || ""}
              src={product.image || "/placeholder.svg"}
              alt=""
              decoding="async"
            />
            <button
              type="button"
              className="kiosk-modal-close kiosk-modal-close-start"
              onClick={close}
              aria-label={t("common.close", "Close")}
            >
              {CLOSE_ICON}
            </button>
          </div>
        )}
        <div className="kiosk-modal-content">
          {!showImage && (
            <button
              type="button"
              className="kiosk-modal-close kiosk-modal-close-end"
              onClick={close}
              aria-label={t("common.close", "Close")}
            >
              {CLOSE_ICON}
            </button>
          )}
          <h2 className="kiosk-title">{product.name}</h2>
          <p className="kiosk-muted">
            {t(
              "kiosk.product_description_fallback",
              "Savor the perfect blend of premium ingredients and artisanal preparation.",
            )}
          </p>
          {options.length > 0 && (
            <section>
              <h3>
                {t("select_option", "Select Option")}{" "}
                <span className="kiosk-chip">{t("kiosk.required", "Required")}</span>
              </h3>
              <div className="kiosk-options">
                {options.map((o) => (
                  <button
                    key={o.id}
                    type="button"
                    className="kiosk-option"
                    aria-pressed={variant?.id === o.id}
                    style={variant?.id === o.id ? { borderColor: brand } : undefined}
                    onClick={() =>
                      setLine((l) => ({
                        ...l,
                        variant: { id: o.id, name: o.name, price: o.price },
                      }))
                    }
                  >
                    <span>{o.name}</span>
                    <span>
                      {o.id === STANDARD_ID ? "" : "+"}
                      <KioskPrice amount={o.price} />
                    </span>
                  </button>
                ))}
              </div>
            </section>
          )}
          {offered.length > 0 && (
            <section>
              <h3>
                {t("kiosk.add_supplements", "Add Supplements")}{" "}
                <span className="kiosk-chip">{t("kiosk.optional", "Optional")}</span>
              </h3>
              <div className="kiosk-options">
                {offered.map((s) => {
                  const image = catalogue.find((c) => c.id === s.id)?.image;
                  return (
                    <button
                      key={s.id}
                      type="button"
                      className="kiosk-option"
                      aria-pressed={picked(s.id)}
                      style={picked(s.id) ? { borderColor: brand } : undefined}
                      onClick={() =>
                        setLine((l) => ({
                          ...l,
                          chosen: picked(s.id)
                            ? l.chosen.filter((a) => a.id !== s.id)
                            : [...l.chosen, s],
                        }))
                      }
                    >
                      {image && (
                        <img
                          src={image}
                          alt=""
                          decoding="async"
                          className="kiosk-option-image"
                          onError={(e) => (e.currentTarget.style.display = "none")}
                        />
                      )}
                      <span>{s.name}</span>
                      <span>
                        +<KioskPrice amount={s.price} />
                      </span>
                      {picked(s.id) && <Check className="h-5 w-5" style={{ color: brand }} />}
                    </button>
                  );
                })}
              </div>
            </section>
          )}
          {kiosk?.showAllergens !== false && product.allergens.length > 0 && (
            <section>
              <h3>{t("allergens", "Allergens")}</h3>
              <div className="flex flex-wrap gap-2">
                {product.allergens.map((a) => (
                  <span key={a} className="kiosk-chip">
                    {a}
                  </span>
                ))}
              </div>
            </section>
          )}
          {kiosk?.showNutritionalInfo !== false && (product.calories || product.nutritionInfo) && (
            <section>
              <h3>{t("nutritional_info", "Nutritional Information")}</h3>
              {product.calories ? (
                <p>
                  {t("kiosk.calories", "Calories {{calories}} kcal", {
                    calories: product.calories,
                  })}
                </p>
              ) : null}
              {product.nutritionInfo && <p>"{product.nutritionInfo}"</p>}
            </section>
          )}
          {kiosk?.showNotes !== false && (
            <section>
              <h3>{t("special_instructions", "Special Instructions")}</h3>
              <button
                type="button"
                className="kiosk-note-box"
                onClick={() => setPads((p) => ({ ...p, note: true, noteOpen: true }))}
              >
                {note || (
                  <span className="kiosk-muted">
                    {t("kiosk.note_placeholder", "Ex: No onions, Extra spicy...")}
                  </span>
                )}
              </button>
            </section>
          )}
        </div>
        <div className="kiosk-modal-footer" ref={footer}>
          {weighed ? (
            <div className="kiosk-quantity">
              <span>
                {t("weight", "Weight")} ({product.weightUnit || "kg"})
              </span>
              <button type="button" className="kiosk-weight" onClick={() => setWeightOpen(true)}>
                {quantity.toFixed(2)}
              </button>
            </div>
          ) : (
            <div className="kiosk-quantity">
              <span>{t("quantity", "Quantity")}</span>
              <button
                type="button"
                aria-label="-"
                onClick={() => setQuantity((q) => Math.max(1, q - 1))}
              >
                {LESS_ICON}
              </button>
              <strong data-testid="kiosk-modal-quantity">{quantity}</strong>
              <button type="button" aria-label="+" onClick={() => setQuantity((q) => q + 1)}>
                {MORE_ICON}
              </button>
            </div>
          )}
          <KioskButton
            variant="black"
            disabled={options.length > 0 && !variant}
            onClick={confirm}
            data-testid="kiosk-add"
          >
            {editing ? t("kiosk.update_item", "Update Item") : t("add_to_cart", "Add to Cart")}
            {" — "}
            <KioskPrice amount={price} />
          </KioskButton>
        </div>
      </div>
      {pads.note && (
        <MessageModal
          key={opening}
          open={pads.noteOpen}
          onOpenChange={setNoteOpen}
          initialValue={note}
          title={t("special_instructions", "Special Instructions")}
          onSave={(text) => setLine((l) => ({ ...l, note: text }))}
        />
      )}
      {/* Only a weighed product has a weight to enter; the closed pad still formats its
          prices at every render. Each opening has a pad of its own, as it has a line. */}
      {weighed && (
        <WeightInputModal
          key={opening}
          isOpen={pads.weightOpen}
          onClose={() => setWeightOpen(false)}
          product={product}
          initialWeight={quantity}
          supplementsTotal={extras}
          onConfirm={(weight) => {
            setQuantity(() => weight);
            setWeightOpen(false);
          }}
        />
      )}
    </div>
  );
});
