import { Check, Minus, Plus, X } from "lucide-react";
import { useRef, useState, type CSSProperties } from "react";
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

/**
 * The dialog that adds a product to the cart or edits a cart line; always mounted. Open, it
 * stands on the page's body, as the kit's dialogs do, in a frame that lays out nothing and
 * hands the kiosk's colours, fonts and direction down to it.
 */
export function KioskProductModal({ frame }: { frame: KioskFrame }) {
  const open = useKioskSessionStore((s) => s.isProductModalOpen);
  const product = useKioskSessionStore((s) => s.selectedProduct);
  const editing = useKioskSessionStore((s) => s.editingItemCartId);
  if (!open || !product) return null;
  return createPortal(
    <div
      className={frame.className}
      dir={frame.dir}
      style={{ ...frame.style, display: "contents" }}
    >
      {/* Each opening starts a dialog of its own: its first render holds what it shows. */}
      <ProductDialog key={`${product.id}:${editing ?? ""}`} product={product} editing={editing} />
    </div>,
    document.body,
  );
}

/** What an opening starts from: the cart line being edited, else a fresh line of `product`. */
function startingLine(product: Product, editing: string | null, standardLabel: string) {
  const line = editing
    ? usePosStore.getState().orderItems.find((l) => l.cartId === editing)
    : undefined;
  if (line)
    return {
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
    quantity: 1,
    variant: product.variants.length > 0 ? standardOption(product, standardLabel) : null,
    chosen: [] as OfferedSupplement[],
    note: "",
  };
}

function ProductDialog({ product, editing }: { product: Product; editing: string | null }) {
  const { t } = useTranslation();
  const kiosk = useSettingsStore((s) => s.kiosk);
  const catalogue = useCatalogueStore((s) => s.supplements);
  const brand = useBrand(MENU_BRAND);
  const standardLabel = t("kiosk.standard", "Standard");
  // Taken once: the label only names the preset, and a language change must not reset the
  // dialog.
  const [start] = useState(() => startingLine(product, editing, standardLabel));
  const [quantity, setQuantity] = useState(start.quantity);
  const [variant, setVariant] = useState<CartVariant | null>(start.variant);
  const [chosen, setChosen] = useState<OfferedSupplement[]>(start.chosen);
  const [note, setNote] = useState(start.note);
  const [noteOpen, setNoteOpen] = useState(false);
  // The note pad mounts once the guest asks for it: mounted, it watches the screen's width.
  const [notePad, setNotePad] = useState(false);
  const [weightOpen, setWeightOpen] = useState(false);
  const picture = useRef<HTMLDivElement>(null);
  const footer = useRef<HTMLDivElement>(null);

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
            {/* Decoded beside the frame that opens the dialog, not before it. */}
            <img src={product.image || "/placeholder.svg"} alt="" decoding="async" />
            <button
              type="button"
              className="kiosk-modal-close kiosk-modal-close-start"
              onClick={close}
              aria-label={t("common.close", "Close")}
            >
              <X className="h-7 w-7" />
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
              <X className="h-7 w-7" />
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
                    onClick={() => setVariant({ id: o.id, name: o.name, price: o.price })}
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
                        setChosen((list) =>
                          picked(s.id) ? list.filter((a) => a.id !== s.id) : [...list, s],
                        )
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
                onClick={() => {
                  setNotePad(true);
                  setNoteOpen(true);
                }}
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
                <Minus className="h-6 w-6" />
              </button>
              <strong data-testid="kiosk-modal-quantity">{quantity}</strong>
              <button type="button" aria-label="+" onClick={() => setQuantity((q) => q + 1)}>
                <Plus className="h-6 w-6" />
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
      {notePad && (
        <MessageModal
          open={noteOpen}
          onOpenChange={setNoteOpen}
          initialValue={note}
          title={t("special_instructions", "Special Instructions")}
          onSave={setNote}
        />
      )}
      {/* Only a weighed product has a weight to enter; the closed pad still formats its
          prices at every render. */}
      {weighed && (
        <WeightInputModal
          isOpen={weightOpen}
          onClose={() => setWeightOpen(false)}
          product={product}
          initialWeight={quantity}
          supplementsTotal={extras}
          onConfirm={(weight) => {
            setQuantity(weight);
            setWeightOpen(false);
          }}
        />
      )}
    </div>
  );
}
