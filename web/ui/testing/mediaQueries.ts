/**
 * jsdom answers no media query. Has the page's every query match when `narrow` (the width of a
 * phone, as `useIsMobile` asks) and none otherwise.
 */
export function answerMediaQueries(narrow = false): void {
  window.matchMedia = (() => ({
    matches: narrow,
    addEventListener() {},
    removeEventListener() {},
  })) as never;
}
