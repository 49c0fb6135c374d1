import { afterAll, beforeAll } from "vitest";

export type LayoutSize = "clientHeight" | "clientWidth" | "offsetHeight" | "offsetWidth";

/**
 * jsdom lays nothing out, so a virtualised list would see a box of 0 px and draw no rows. Gives
 * every element the sizes named for the tests of the calling `describe` (or file).
 */
export function withLayoutSizes(sizes: Partial<Record<LayoutSize, number>>): void {
  const names = Object.keys(sizes) as LayoutSize[];
  const saved = names.map(
    (name) => [name, Object.getOwnPropertyDescriptor(HTMLElement.prototype, name)] as const,
  );
  beforeAll(() => {
    for (const name of names)
      Object.defineProperty(HTMLElement.prototype, name, {
        configurable: true,
        get: () => sizes[name],
      });
  });
  afterAll(() => {
    for (const [name, descriptor] of saved)
      if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor);
  });
}
