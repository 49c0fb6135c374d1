// The floors of the page benchmarks: the change a figure times, made again by a few lines of plain
// DOM code in the same page and timed the same way, so a figure's ratio to its floor is our code's
// cost over the browser's own. Installed in the page as `window.byHand`.
import type { Page } from "playwright-core";

export interface ByHand {
  /** The clock when the next frame starts, after the one that drew what changed before it. */
  frame(): Promise<number>;
  /** The clock once the next frame is drawn and its task is over (rAF, then a task). */
  painted(): Promise<number>;
  /**
   * Times `apply` from its call to the clock `until` answers (`frame` unless named), after a
   * frame with nothing pending; `undo` then takes the change out again, untimed. In ms.
   */
  time(apply: () => void, undo: () => void, until?: () => Promise<number>): Promise<number>;
  /** Copies of the body's children not in `shown` (what a click opened), the originals hidden. */
  opened(shown: ReadonlySet<Element>): { copies: Element[]; unhide: () => void };
  /**
   * Lays `copies` (of `real`, before and after a change) over `real` in its box and puts the
   * first in its place, `real` hidden but still laid out, so the page's own code sees nothing
   * move; answers what takes them away again.
   */
  layOver(real: Element, ...copies: Element[]): () => void;
  /**
   * The floor of a redraw of `real` from `from`, a copy of it taken before: the fewest DOM writes
   * that turn the one into the other, found ahead so only the writes are timed. Where only texts
   * and attributes differ, `real` itself is put back as it was and written again, so it ends as
   * the page's code left it; where the shapes differ, a copy laid over it takes the writes (a
   * text or an attribute set, a child replaced). `settle`, when given, runs once `from` stands
   * in place, so the page draws it before the timed writes, as it drew it before the page's own
   * change; without it the writes land in the frame that would have drawn `from`.
   */
  redrawn(
    from: Element,
    real: Element,
    until?: () => Promise<number>,
    settle?: () => Promise<void>,
  ): Promise<number>;
}

declare global {
  interface Window {
    byHand?: ByHand;
  }
}

/** Puts `window.byHand` into the page as it is now (again after each navigation). */
export function installByHand(page: Page): Promise<void> {
  return page.evaluate(() => {
    const frame = () =>
      new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    const painted = () =>
      new Promise<number>((resolve) =>
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)),
      );
    // The writes that turn `from` into `to`.
    const changes = (from: Node, to: Node, writes: (() => void)[] = []) => {
      if (from.nodeName !== to.nodeName || from.childNodes.length !== to.childNodes.length) {
        const copy = to.cloneNode(true);
        writes.push(() => (from as ChildNode).replaceWith(copy));
        return writes;
      }
      if (from instanceof Element && to instanceof Element) {
        for (const { name, value } of to.attributes)
          if (from.getAttribute(name) !== value) writes.push(() => from.setAttribute(name, value));
        for (const { name } of from.attributes)
          if (!to.hasAttribute(name)) writes.push(() => from.removeAttribute(name));
      } else if (from.nodeValue !== to.nodeValue) {
        const value = to.nodeValue;
        writes.push(() => (from.nodeValue = value));
      }
      from.childNodes.forEach((child, n) => changes(child, to.childNodes[n], writes));
      return writes;
    };
    const time: ByHand["time"] = async (apply, undo, until = frame) => {
      await frame();
      const start = performance.now();
      apply();
      const at = await until();
      undo();
      await frame();
      return at - start;
    };
    const layOver: ByHand["layOver"] = (real, ...copies) => {
      const box = real.getBoundingClientRect();
      for (const copy of copies)
        Object.assign((copy as HTMLElement).style, {
          position: "fixed",
          left: `${box.left}px`,
          top: `${box.top}px`,
          width: `${box.width}px`,
          height: `${box.height}px`,
          margin: "0",
          boxSizing: "border-box",
        });
      (real as HTMLElement).style.visibility = "hidden";
      real.after(copies[0]);
      return () => {
        for (const copy of copies) copy.remove();
        (real as HTMLElement).style.visibility = "";
      };
    };
    const sameShape = (a: Node, b: Node): boolean =>
      a.nodeName === b.nodeName &&
      a.childNodes.length === b.childNodes.length &&
      [...a.childNodes].every((child, n) => sameShape(child, b.childNodes[n]));
    window.byHand = {
      frame,
      painted,
      time,
      layOver,
      opened(shown) {
        const added = [...document.body.children].filter((el) => !shown.has(el));
        const copies = added.map((el) => el.cloneNode(true) as Element);
        for (const el of added) (el as HTMLElement).style.visibility = "hidden";
        return {
          copies,
          unhide: () => {
            for (const el of added) (el as HTMLElement).style.visibility = "";
          },
        };
      },
      async redrawn(from, real, until = frame, settle) {
        const to = real.cloneNode(true) as Element;
        if (sameShape(from, real)) {
          for (const write of changes(real, from)) write();
          await settle?.();
          const writes = changes(real, to);
          return time(
            () => writes.forEach((write) => write()),
            () => {},
            until,
          );
        }
        // Both copies take the box first, so the writes found between them leave it be.
        const takeAway = layOver(real, from, to);
        await settle?.();
        const writes = changes(from, to);
        return time(() => writes.forEach((write) => write()), takeAway, until);
      },
    };
  });
}
