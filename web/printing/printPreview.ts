// The print view's preview frame: a first guess of the receipt's height from its lines.
const BASE_PX = 350;
const LINE_PX = 25;
const EXTRA_PX = 12;
export const PREVIEW_WIDTH_PX = 250;
export const PREVIEW_MAX_HEIGHT_PX = 450;

/** The PDF viewer's page-width view without its toolbar, panes or scroll bar. */
export const PREVIEW_VIEW = "#zoom=page-width&toolbar=0&navpanes=0&scrollbar=0";

interface PreviewLine {
  selectedAddons?: unknown;
  selectedVariant?: unknown;
}

export function previewHeight(items: unknown): number {
  const lines: PreviewLine[] = Array.isArray(items) ? items : [];
  const estimate = lines.reduce((height, line) => {
    const addons = Array.isArray(line?.selectedAddons) ? line.selectedAddons.length : 0;
    return height + LINE_PX + EXTRA_PX * addons + (line?.selectedVariant ? EXTRA_PX : 0);
  }, BASE_PX);
  return Math.min(estimate, PREVIEW_MAX_HEIGHT_PX);
}
