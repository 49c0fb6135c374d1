import {
  useCallback,
  useEffect,
  useRef,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";

export interface Drop {
  id: string;
  dx: number;
  dy: number;
}

interface Press {
  x: number;
  y: number;
  scrollX: number;
  scrollY: number;
  /** The dragged card, once the press became a drag. */
  id: string | null;
}

const scrollOf = (el: HTMLElement | null) => ({
  x: window.scrollX + (el?.scrollLeft ?? 0),
  y: window.scrollY + (el?.scrollTop ?? 0),
});

/**
 * Where a dragged card was let go, from the pointer itself. The drag library reports a drop from
 * the last frame it drew; on a busy terminal a quick drag ends before the plan has drawn it, and
 * the library then reports a stale move, or no end at all. `onEnd` hears once of each drag: the
 * pointer's travel in screen pixels, what `scroller` scrolled meanwhile included, or null when it
 * was cancelled.
 */
export function usePointerDrop(
  scroller: RefObject<HTMLElement | null>,
  onEnd: (drop: Drop | null) => void,
) {
  const press = useRef<Press | null>(null);
  const end = useRef(onEnd);
  useEffect(() => {
    end.current = onEnd;
  });
  const cancel = useCallback(() => {
    const dragging = press.current?.id != null;
    press.current = null;
    if (dragging) end.current(null);
  }, []);
  useEffect(() => {
    const up = (e: PointerEvent) => {
      const p = press.current;
      if (!p || !e.isPrimary) return;
      press.current = null;
      if (p.id === null) return;
      const scroll = scrollOf(scroller.current);
      end.current({
        id: p.id,
        dx: e.clientX - p.x + scroll.x - p.scrollX,
        dy: e.clientY - p.y + scroll.y - p.scrollY,
      });
    };
    const key = (e: KeyboardEvent) => e.key === "Escape" && cancel();
    // Capture on the window: seen before the library's own listeners end the drag.
    window.addEventListener("pointerup", up, true);
    window.addEventListener("pointercancel", cancel, true);
    window.addEventListener("keydown", key, true);
    return () => {
      window.removeEventListener("pointerup", up, true);
      window.removeEventListener("pointercancel", cancel, true);
      window.removeEventListener("keydown", key, true);
    };
  }, [scroller, cancel]);
  return {
    /** For the plan's onPointerDownCapture. */
    pressed(e: ReactPointerEvent) {
      if (!e.isPrimary) return;
      const scroll = scrollOf(scroller.current);
      press.current = {
        x: e.clientX,
        y: e.clientY,
        scrollX: scroll.x,
        scrollY: scroll.y,
        id: null,
      };
    },
    started(id: string) {
      if (press.current) press.current.id = id;
    },
    cancelled: cancel,
  };
}
