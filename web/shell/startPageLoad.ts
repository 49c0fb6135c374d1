/**
 * Leaves for the start page with a full page load: every store of the pages starts empty, so
 * nothing of the ended session stays on screen until the next sync.
 */
export function loadStartPage(): void {
  window.location.assign("/");
}
