import { useLayoutEffect, useRef, type RefObject } from "react";

/**
 * The chosen category's background, drawn once under the sidebar's chips so that it slides from
 * the chip left to the chip chosen. Its easing overshoots a little, as a spring of stiffness 400
 * and damping 32 does.
 *
 * It is placed by its watcher of the chosen chip, whose reports come once a frame is laid out:
 * the chip's box is read then at no cost and written straight onto the highlight, so a switch
 * neither lays the sidebar out in its commit nor renders again to move it.
 */
export function CategoryHighlight({
  sidebar,
  selected,
}: {
  sidebar: RefObject<HTMLElement | null>;
  selected: string;
}) {
  const highlight = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const nav = sidebar.current;
    const el = highlight.current;
    const chip = nav?.querySelector<HTMLElement>('.kiosk-category[aria-pressed="true"]');
    if (!nav || !el) return;
    if (!chip) {
      // Until the highlight stands under a chip, the chip keeps its own background.
      nav.removeAttribute("data-highlight");
      return;
    }
    const place = () => {
      // The first placement jumps; only later choices slide.
      const first = !nav.hasAttribute("data-highlight");
      el.style.transition = first ? "none" : "";
      el.style.height = `${chip.offsetHeight}px`;
      el.style.transform = `translateY(${chip.offsetTop}px)`;
      if (first) nav.setAttribute("data-highlight", "");
    };
    if (typeof ResizeObserver === "undefined") return place();
    const watcher = new ResizeObserver(place);
    watcher.observe(chip);
    return () => watcher.disconnect();
  }, [sidebar, selected]);

  return (
    <div
      ref={highlight}
      aria-hidden="true"
      className="kiosk-category-highlight"
      data-testid="kiosk-category-highlight"
    />
  );
}
