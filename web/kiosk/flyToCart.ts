// The product flying from the dialog into the cart badge: one square on a fixed, click-through
// layer, then a pulse of the badge.
import { afterNextPaint } from "../ui/afterPaint";

const LAYER_ID = "kiosk-fly-layer";

function layer(): HTMLElement {
  let el = document.getElementById(LAYER_ID);
  if (!el) {
    el = document.createElement("div");
    el.id = LAYER_ID;
    el.className = "kiosk-fly-layer";
    document.body.appendChild(el);
  }
  return el;
}

/**
 * Sends the product from `source` to the badge. Its place is read now, while the dialog still
 * stands; the square is made and set flying once the frame that closes the dialog and shows the
 * badge's new count is drawn: a new animated layer in that frame would delay the count it flies to.
 */
export function flyToCart(
  source: Element | null,
  product: { name: string; image?: string },
  brand: string,
  reducedMotion: boolean,
): void {
  if (reducedMotion || !source || typeof Element.prototype.animate !== "function") return;
  const from = source.getBoundingClientRect();
  if (!from.width) return;
  afterNextPaint(() => fly(from, product, brand));
}

function fly(from: DOMRect, product: { name: string; image?: string }, brand: string): void {
  const target = document.querySelector<HTMLElement>("[data-kiosk-cart-target]");
  if (!target) return;
  const to = target.getBoundingClientRect();
  if (!to.width) return;
  const size = Math.max(56, Math.min(120, Math.min(from.width, from.height)));
  const left = from.left + from.width / 2 - size / 2;
  const top = from.top + from.height / 2 - size / 2;
  const square = document.createElement("div");
  square.className = "kiosk-fly";
  // The square's own figures only; its look is the class's.
  square.style.cssText = `left:${left}px;top:${top}px;width:${size}px;height:${size}px;font-size:${size * 0.45}px`;
  square.style.background = product.image ? `#e5e7eb url("${product.image}") center/cover` : brand;
  if (!product.image) square.textContent = (product.name.charAt(0) || "★").toUpperCase();
  layer().appendChild(square);
  const dx = to.left + to.width / 2 - (left + size / 2);
  const dy = to.top + to.height / 2 - (top + size / 2);
  const flight = square.animate(
    [
      { transform: "translate(0, 0) scale(1)", opacity: 1 },
      { transform: `translate(${0.2 * dx}px, ${0.2 * dy - 40}px) scale(0.7)`, offset: 0.25 },
      { transform: `translate(${dx}px, ${dy}px) scale(0.4)`, offset: 0.8 },
      { transform: `translate(${dx}px, ${dy}px) scale(0.12)`, opacity: 0 },
    ],
    { duration: 450, easing: "cubic-bezier(0.22, 1, 0.36, 1)", fill: "forwards" },
  );
  const land = () => {
    square.remove();
    target.animate(
      [
        { transform: "scale(1)" },
        { transform: "scale(1.18)", offset: 0.35 },
        { transform: "scale(0.94)", offset: 0.7 },
        { transform: "scale(1)" },
      ],
      { duration: 320, easing: "ease-out" },
    );
  };
  flight.onfinish = land;
  flight.oncancel = land;
}
