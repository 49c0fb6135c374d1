// @vitest-environment jsdom
// The flight into the cart starts once the frame that closes the dialog is drawn, from where the
// dialog's picture stood when Add to Cart was pressed.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flyToCart } from "./flyToCart";

const rect = (left: number, top: number, width: number, height: number) =>
  ({ left, top, width, height, right: left + width, bottom: top + height }) as DOMRect;

let frames: FrameRequestCallback[] = [];
const animate = vi.fn(() => ({ onfinish: null, oncancel: null }) as unknown as Animation);

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (fn: FrameRequestCallback) => frames.push(fn));
  Element.prototype.animate = animate as unknown as Element["animate"];
  const badge = document.createElement("div");
  badge.setAttribute("data-kiosk-cart-target", "");
  badge.getBoundingClientRect = () => rect(900, 800, 100, 60);
  document.body.append(badge);
});
afterEach(() => {
  document.body.replaceChildren();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  animate.mockClear();
});

const square = () => document.querySelector<HTMLElement>(".kiosk-fly");
/** The frame in progress drawn, then the task after it. */
const drawn = () => {
  for (const fn of frames.splice(0)) fn(0);
  vi.runAllTimers();
};

describe("flyToCart", () => {
  it("adds nothing to the frame that shows the badge, then flies from the place read at the press", () => {
    const picture = document.createElement("div");
    let at = rect(100, 100, 200, 160);
    picture.getBoundingClientRect = () => at;
    document.body.append(picture);
    flyToCart(picture, { name: "soup" }, "#025cca", false);
    // The dialog closes in that frame: its picture has no box any more.
    at = rect(0, 0, 0, 0);
    expect(square()).toBeNull();
    expect(animate).not.toHaveBeenCalled();
    drawn();
    const flying = square()!;
    expect(flying.textContent).toBe("S");
    // 120 px at most, centred on the picture as it stood.
    expect([flying.style.left, flying.style.top, flying.style.width]).toEqual([
      "140px",
      "120px",
      "120px",
    ]);
    expect(animate).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["reduced motion", true, true],
    ["no picture to fly from", false, false],
  ])("flies nothing with %s", (_, reduced, withSource) => {
    const picture = document.createElement("div");
    picture.getBoundingClientRect = () => rect(100, 100, 200, 160);
    flyToCart(withSource ? picture : null, { name: "soup" }, "#025cca", reduced);
    drawn();
    expect(square()).toBeNull();
    expect(animate).not.toHaveBeenCalled();
  });
});
