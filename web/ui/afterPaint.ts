/**
 * Runs `fn` once the frame in progress is drawn, for work that would otherwise hold back or
 * redo that frame's style and layout (a focus, a sound's set-up). A hidden page draws no
 * frames, so there it runs as the next task.
 */
export function afterNextPaint(fn: () => void): void {
  if (typeof requestAnimationFrame !== "function" || document.visibilityState === "hidden")
    setTimeout(fn, 0);
  else requestAnimationFrame(() => setTimeout(fn, 0));
}
