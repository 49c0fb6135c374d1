import { ArrowRight, ShoppingBasket, ShoppingCart, Star } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { iconMap } from "../../catalogue/products/categoryIcons";
import {
  createCategoryChoice,
  useChosenCategory,
  useIsChosen,
  type CategoryChoice,
} from "../../pos/till/categoryChoice";
import { usePosStore, selectTotal } from "../../pos/state/usePosStore";
import { useSettingsStore } from "../../settings/useSettingsStore";
import { useTranslation } from "../../i18n/translation";
import { CategoryHighlight } from "../CategoryHighlight";
import { gridColumns, gridGap, nextWindow, WINDOW_STEP } from "../kioskLayout";
import { useKioskSessionStore } from "../kioskSession";
import {
  FitText,
  KioskAmount,
  KioskBackButton,
  KioskButton,
  KioskPrice,
  MENU_BRAND,
  useBrand,
  useKioskCurrency,
  type KioskCurrency,
} from "../kioskParts";
import { useCatalogueStore } from "../../catalogue/useCatalogueStore";
import type { Product } from "../../catalogue/catalogueForms";

const ALL = "ALL";

/** The products a guest may order, of one category or of every active one, in catalogue order. */
export function menuProducts(
  products: readonly Product[],
  activeCategoryIds: ReadonlySet<string>,
  selected: string,
): Product[] {
  return products.filter((p) => {
    if (p.availability && p.availability !== "active") return false;
    const category = p.categoryId || p.category;
    if (!activeCategoryIds.has(category)) return false;
    return selected === ALL || category === selected;
  });
}

const ProductCard = memo(function ProductCard({
  product,
  showImage,
  showPrice,
  eager,
  currency,
}: {
  product: Product;
  showImage: boolean;
  showPrice: boolean;
  eager: boolean;
  currency: KioskCurrency;
}) {
  // The picture that failed, not a flag: a card slot shows another product after a switch.
  const [brokenImage, setBrokenImage] = useState<string | null>(null);
  const broken = Boolean(product.image) && brokenImage === product.image;
  const letter = product.name ? product.name.charAt(0).toUpperCase() : "★";
  return (
    <button
      type="button"
      className="kiosk-card"
      data-testid={`kiosk-product-${product.id}`}
      onClick={() => useKioskSessionStore.getState().openProductModal(product)}
    >
      {showImage && (
        <div className="kiosk-card-image">
          {product.image && !broken ? (
            <img
              src={product.image}
              alt=""
              loading={eager ? "eager" : "lazy"}
              decoding="async"
              onError={() => setBrokenImage(product.image ?? null)}
            />
          ) : (
            <span className="kiosk-card-letter">{letter}</span>
          )}
        </div>
      )}
      <span className="kiosk-card-name">{product.name}</span>
      {showPrice && (
        <strong className="kiosk-card-price">
          <KioskAmount amount={product.price} currency={currency} />
        </strong>
      )}
    </button>
  );
});

const CategoryChip = memo(function CategoryChip({
  id,
  name,
  icon,
  choice,
  onChoose,
}: {
  id: string;
  name: string;
  icon: string;
  choice: CategoryChoice;
  onChoose(id: string): void;
}) {
  const on = useIsChosen(choice, id);
  const Icon = iconMap[icon] ?? Star;
  return (
    <button
      type="button"
      className="kiosk-category"
      data-testid={`kiosk-category-${id}`}
      aria-pressed={on}
      onClick={() => onChoose(id)}
    >
      <Icon className="h-7 w-7" />
      <FitText>{name}</FitText>
    </button>
  );
});

/** The highlight under the chosen chip; it alone of the sidebar follows every switch. */
function ChosenHighlight({
  sidebar,
  choice,
}: {
  sidebar: RefObject<HTMLElement | null>;
  choice: CategoryChoice;
}) {
  return <CategoryHighlight sidebar={sidebar} selected={useChosenCategory(choice)} />;
}

/**
 * The chosen category's cards, a window at a time as the guest scrolls down; a switch redraws
 * this grid and the two chips it concerns, not the screen around them.
 */
const MenuGrid = memo(function MenuGrid({
  choice,
  products,
  activeIds,
  scroller,
}: {
  choice: CategoryChoice;
  products: readonly Product[];
  activeIds: ReadonlySet<string>;
  scroller: RefObject<HTMLDivElement | null>;
}) {
  const kiosk = useSettingsStore((s) => s.kiosk);
  const currency = useKioskCurrency();
  const selected = useChosenCategory(choice);
  const [shown, setShown] = useState({ selected, count: WINDOW_STEP });
  const marker = useRef<HTMLDivElement>(null);
  // A switch starts from the first window again.
  let count = shown.count;
  if (shown.selected !== selected) {
    count = WINDOW_STEP;
    setShown({ selected, count });
  }
  const visible = useMemo(
    () => menuProducts(products, activeIds, selected),
    [products, activeIds, selected],
  );

  useEffect(() => {
    const el = marker.current;
    if (!el || typeof IntersectionObserver === "undefined") return;
    const watcher = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting))
          setShown((s) => ({ ...s, count: nextWindow(s.count, visible.length) }));
      },
      { root: scroller.current, rootMargin: "0px 0px 400px 0px" },
    );
    watcher.observe(el);
    return () => watcher.disconnect();
  }, [visible.length, count, scroller]);

  return (
    <>
      <div className="kiosk-grid" data-testid="kiosk-grid">
        {/* Keyed by place: a category switch refills the cards there are, it does not
            rebuild them. */}
        {visible.slice(0, count).map((p, place) => (
          <ProductCard
            key={place}
            product={p}
            showImage={kiosk?.showProductImages !== false}
            showPrice={kiosk?.showProductPrices !== false}
            eager={kiosk?.preloadImages === true}
            currency={currency}
          />
        ))}
      </div>
      <div ref={marker} style={{ height: 1 }} />
    </>
  );
});

// Built once: an add re-renders the bar, and its icons would otherwise be built again each time.
const CART_ICON = <ShoppingCart className="h-7 w-7" />;
const EMPTY_ICON = <ShoppingBasket className="h-7 w-7 kiosk-muted" />;
const ON_ICON = <ArrowRight className="h-7 w-7 rtl:rotate-180" />;

/**
 * The bar under the menu: the cart's badge and the way on; an add re-renders only it, and a
 * category switch leaves it be.
 */
const MenuCartBar = memo(function MenuCartBar() {
  const { t } = useTranslation();
  const items = usePosStore((s) => s.orderItems);
  const total = usePosStore(selectTotal);
  const brand = useBrand(MENU_BRAND);
  const count = items.reduce((n, l) => n + (Number(l.quantity) || 0), 0);
  return (
    <footer className="kiosk-bottom-bar">
      <div className="kiosk-cart-badge" data-kiosk-cart-target data-testid="kiosk-cart-badge">
        {count > 0 ? (
          <>
            <span className="kiosk-cart-icon" style={{ background: `${brand}20`, color: brand }}>
              {CART_ICON}
              <span className="kiosk-cart-count" style={{ background: brand }}>
                {count}
              </span>
            </span>
            <span>
              <span className="kiosk-muted">{t("kiosk.your_order", "Your Order")}</span>
              <strong>
                <KioskPrice amount={total} />
              </strong>
            </span>
          </>
        ) : (
          <>
            {EMPTY_ICON}
            <span className="kiosk-muted">{t("kiosk.cart_empty", "Your cart is empty")}</span>
          </>
        )}
      </div>
      <KioskButton
        style={{ background: brand }}
        disabled={count === 0}
        data-testid="kiosk-review"
        onClick={() => useKioskSessionStore.getState().setStep("CART")}
      >
        {t("kiosk.review_order", "Review Order")}
        {ON_ICON}
      </KioskButton>
    </footer>
  );
});

export function KioskMenuScreen() {
  const { t } = useTranslation();
  const kiosk = useSettingsStore((s) => s.kiosk);
  const categories = useCatalogueStore((s) => s.categories);
  const products = useCatalogueStore((s) => s.products);
  const [choice] = useState(() => createCategoryChoice(ALL));
  const scroller = useRef<HTMLDivElement>(null);
  // Whether the grid stands scrolled down, kept as it scrolls: asked at a switch, the scroller
  // would lay the page out first.
  const scrolled = useRef(false);
  const sidebarRef = useRef<HTMLElement>(null);

  const active = useMemo(() => categories.filter((c) => c.status === "active"), [categories]);
  const activeIds = useMemo(() => new Set(active.map((c) => c.id)), [active]);

  // Stable, so the chips re-render only when their own state changes.
  const choose = useCallback(
    (id: string) => {
      choice.setState({ chosen: id });
      if (scrolled.current) scroller.current?.scrollTo({ top: 0 });
    },
    [choice],
  );
  const sidebar = [
    { id: ALL, name: t("pos.all_categories", "All"), icon: "Utensils" },
    ...active.map((c) => ({ id: c.id, name: c.name, icon: c.icon })),
  ];

  return (
    <div className="kiosk-screen kiosk-menu">
      <header className="kiosk-header">
        <KioskBackButton
          label={t("common.back", "Back")}
          onClick={() => useKioskSessionStore.getState().setStep("START")}
        />
        <h1 className="kiosk-title">{t("header.menu", "Menu")}</h1>
      </header>
      <div className="kiosk-menu-body">
        <nav className="kiosk-sidebar" ref={sidebarRef}>
          <ChosenHighlight sidebar={sidebarRef} choice={choice} />
          {sidebar.map((c) => (
            <CategoryChip
              key={c.id}
              id={c.id}
              name={c.name}
              icon={c.icon}
              choice={choice}
              onChoose={choose}
            />
          ))}
        </nav>
        <div
          ref={scroller}
          className="kiosk-grid-scroll"
          onScroll={(e) => (scrolled.current = e.currentTarget.scrollTop > 0)}
          style={{
            ["--kiosk-grid-cols" as string]: gridColumns(kiosk?.itemsPerRow),
            ["--kiosk-grid-gap" as string]: `${gridGap(kiosk?.gridGap)}px`,
          }}
        >
          <MenuGrid choice={choice} products={products} activeIds={activeIds} scroller={scroller} />
        </div>
      </div>
      <MenuCartBar />
    </div>
  );
}
