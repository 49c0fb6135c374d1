// Arabic in PDFs: the standard PDF fonts have no Arabic glyphs, so text falls back, character by
// character, to the bundled Noto Sans Arabic. It is registered from data URLs: the renderer would
// otherwise fetch() it by address, which the host's web view refuses for the pages' own scheme.
import { Font } from "@react-pdf/renderer";
import { loadTicketFontFiles } from "./ticketFonts";

export const PDF_ARABIC_FAMILY = "Noto Sans Arabic";

let registered = false;
let registering: Promise<void> | null = null;

/** Registers the Arabic face with the PDF renderer once; call before rendering a document. */
export function registerPdfArabicFont(): Promise<void> {
  if (registered) return Promise.resolve();
  registering ??= loadTicketFontFiles()
    .then((files) => {
      const arabic = files.filter((f) => f.family === PDF_ARABIC_FAMILY && f.weight !== 900);
      // The face has no italic; italic runs (notes, add-ons) draw upright rather than fail.
      Font.register({
        family: PDF_ARABIC_FAMILY,
        fonts: arabic.flatMap((f) => [
          { src: f.dataUrl, fontWeight: f.weight, fontStyle: "normal" as const },
          { src: f.dataUrl, fontWeight: f.weight, fontStyle: "italic" as const },
        ]),
      });
      registered = true;
    })
    .finally(() => {
      registering = null;
    });
  return registering;
}

/** The page's font with the Arabic fallback behind it, once that is registered. */
export function pdfFontFamily(pageFont: string): string | string[] {
  return registered ? [pageFont, PDF_ARABIC_FAMILY] : pageFont;
}
