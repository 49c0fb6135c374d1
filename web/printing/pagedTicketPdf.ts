// Long report tickets as several PDF pages: printer drivers and PDF readers refuse or shrink
// very tall pages, so the picture is cut where a block ends, into pages of at most 1,400 pt,
// each numbered "n / N" under its picture.
import type { ReactElement } from "react";
import { captureTicketPng, mountOffscreen } from "./imageTicket";
import { waitForTicketReady } from "./ticketPicture";

export const MAX_PAGE_IMAGE_PT = 1400;
export const PAGE_NUMBER_BAND_PT = 28;
const PAGE_NUMBER_SIZE_PT = 16;

/** A laid-out block: its bottom from the ticket's top and its height, in CSS pixels. */
export interface BlockBox {
  bottom: number;
  height: number;
  children: readonly BlockBox[];
}

/**
 * Where a page may end: below every block, walking into a block taller than a page when it
 * has blocks of its own. Sorted, each once.
 */
export function breakCandidates(blocks: readonly BlockBox[], limitPx: number): number[] {
  const found = new Set<number>();
  const walk = (list: readonly BlockBox[]) => {
    for (const block of list) {
      if (block.height > limitPx && block.children.length > 0) walk(block.children);
      else found.add(Math.round(block.bottom));
    }
  };
  walk(blocks);
  return [...found].sort((a, b) => a - b);
}

/** The [top, bottom] pixel ranges of the pages, each at most `limitPx` tall. */
export function sliceRanges(
  totalPx: number,
  limitPx: number,
  candidates: readonly number[],
): [number, number][] {
  const slices: [number, number][] = [];
  let from = 0;
  while (from < totalPx - 0.5) {
    const limit = from + limitPx;
    if (limit >= totalPx) {
      slices.push([from, totalPx]);
      break;
    }
    let cut = limit;
    let best: number | null = null;
    for (const r of candidates) {
      if (r > limit) break;
      if (r > from + 1) best = r;
    }
    if (best !== null) cut = best;
    slices.push([from, cut]);
    from = cut;
  }
  return slices.length > 0 ? slices : [[0, totalPx]];
}

/** The element's children as blocks, read lazily only where a block is taller than a page. */
function readBlocks(element: Element, top: number, limitPx: number): BlockBox[] {
  return Array.from(element.children, (child) => {
    const box = child.getBoundingClientRect();
    return {
      bottom: box.bottom - top,
      height: box.height,
      children: box.height > limitPx ? readBlocks(child, top, limitPx) : [],
    };
  });
}

/** The page's position among the pages, as printed under its picture. */
export const pageLabel = (index: number, count: number): string => `${index + 1} / ${count}`;

/**
 * Renders the ticket `widthPx` CSS pixels wide and answers a PDF of pages `pageWidthPt` wide,
 * the picture cut at block boundaries. No black-and-white threshold: report pages keep greys.
 */
export async function renderTicketToPagedPdf(
  ticket: ReactElement,
  selector: string,
  widthPx: number,
  pageWidthPt: number,
): Promise<Blob> {
  const clip = document.createElement("div");
  Object.assign(clip.style, {
    position: "relative",
    overflow: "hidden",
    width: `${widthPx}px`,
    background: "#fff",
  });
  const layer = document.createElement("div");
  Object.assign(layer.style, {
    position: "absolute",
    top: "0px",
    left: "0px",
    width: `${widthPx}px`,
  });
  clip.appendChild(layer);
  const { container, dispose } = await mountOffscreen(ticket, (host) => {
    host.appendChild(clip);
    return layer;
  });
  try {
    await waitForTicketReady(container, selector);
    const element = container.querySelector<HTMLElement>(selector);
    if (!element) throw new Error(`Ticket element ${selector} not found`);

    const total = Math.max(1, element.offsetHeight || layer.scrollHeight);
    const pointsPerPx = pageWidthPt / widthPx;
    const limit = Math.max(1, Math.floor(MAX_PAGE_IMAGE_PT / pointsPerPx));
    const top = element.getBoundingClientRect().top;
    const slices = sliceRanges(
      total,
      limit,
      breakCandidates(readBlocks(element, top, limit), limit),
    );

    const pictures: { png: string; heightPt: number }[] = [];
    for (const [a, b] of slices) {
      const h = Math.max(1, b - a);
      clip.style.height = `${h}px`;
      layer.style.top = `${-a}px`;
      void clip.offsetHeight; // lay the slice out before it is drawn
      const png = await captureTicketPng(clip, { pixelRatio: 2, width: widthPx, height: h });
      pictures.push({ png, heightPt: h * pointsPerPx });
    }
    return await picturesToPagedPdf(pictures, pageWidthPt);
  } finally {
    dispose();
  }
}

async function picturesToPagedPdf(
  pictures: readonly { png: string; heightPt: number }[],
  pageWidthPt: number,
): Promise<Blob> {
  const { PDFDocument, StandardFonts, rgb } = await import("pdf-lib");
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.HelveticaBold);
  for (const [i, picture] of pictures.entries()) {
    const pageHeight = picture.heightPt + PAGE_NUMBER_BAND_PT;
    const page = pdf.addPage([pageWidthPt, pageHeight]);
    page.drawRectangle({ x: 0, y: 0, width: pageWidthPt, height: pageHeight, color: rgb(1, 1, 1) });
    const image = await pdf.embedPng(picture.png);
    page.drawImage(image, {
      x: 0,
      y: PAGE_NUMBER_BAND_PT,
      width: pageWidthPt,
      height: picture.heightPt,
    });
    const label = pageLabel(i, pictures.length);
    const labelWidth = font.widthOfTextAtSize(label, PAGE_NUMBER_SIZE_PT);
    page.drawText(label, {
      x: (pageWidthPt - labelWidth) / 2,
      y: (PAGE_NUMBER_BAND_PT - font.heightAtSize(PAGE_NUMBER_SIZE_PT, { descender: false })) / 2,
      size: PAGE_NUMBER_SIZE_PT,
      font,
      color: rgb(0, 0, 0),
    });
  }
  const bytes = await pdf.save();
  return new Blob([bytes as BlobPart], { type: "application/pdf" });
}
