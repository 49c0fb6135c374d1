import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

/**
 * The chosen category's background, drawn once under the sidebar's chips so that it slides from
 * the chip left to the chip chosen. Its easing overshoots a little, as a spring of stiffness 400
 * and damping 32 does.
 */
export function CategoryHighlight({
  sidebar,
  selected,
}: {
  sidebar: RefObject<HTMLElement | null>;
  selected: string;
}) {
  const [box, setBox] = useState<{ top: number; height: number } | null>(null);
  const placed = useRef(false);

  useLayoutEffect(() => {
    const nav = sidebar.current;
    const chip = nav?.querySelector<HTMLElement>('.kiosk-category[aria-pressed="true"]');
    if (!nav || !chip) return setBox(null);
    const measure = () => setBox({ top: chip.offsetTop, height: chip.offsetHeight });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const watcher = new ResizeObserver(measure);
    watcher.observe(chip);
    return () => watcher.disconnect();
  }, [sidebar, selected]);

  useLayoutEffect(() => {
    const nav = sidebar.current;
    if (!nav) return;
    // Until the highlight stands under a chip, the chip keeps its own background.
    if (box) nav.setAttribute("data-highlight", "");
    else nav.removeAttribute("data-highlight");
  }, [sidebar, box]);

  // The first placement jumps; only later choices slide.
  const first = !placed.current;
  useEffect(() => {
    if (box) placed.current = true;
  }, [box]);

  if (!box) return null;
  return (
    <div
      aria-hidden="true"
      className="kiosk-category-highlight"
      data-testid="kiosk-category-highlight"
      style={{
        height: box.height,
        transform: `translateY(${box.top}px)`,
        ...(first ? { transition: "none" } : {}),
      }}
    />
  );
}
