// The image tickets' faces: given to the document for layout and to the picture capture as
// `fontEmbedCSS`, both from the bundled files, never fetched by address.
import type { TicketFontFile } from "./ticketFontFiles";

export const IMAGE_TICKET_FONT_FAMILY = "'Noto Sans Arabic', 'Inter', sans-serif";

let files: Promise<readonly TicketFontFile[]> | null = null;

/** The bundled faces; their chunk loads on first use. */
export function loadTicketFontFiles(): Promise<readonly TicketFontFile[]> {
  files ??= import("./ticketFontFiles").then(
    (m) => m.TICKET_FONT_FILES,
    (error: unknown) => {
      files = null;
      throw error;
    },
  );
  return files;
}

function fontFaceRule(file: TicketFontFile): string {
  return [
    "@font-face {",
    `  font-family: '${file.family}';`,
    "  font-style: normal;",
    `  font-weight: ${file.weight};`,
    "  font-display: block;",
    `  src: url(${file.dataUrl}) format('woff2');`,
    `  unicode-range: ${file.unicodeRange};`,
    "}",
  ].join("\n");
}

let embedCss: Promise<string> | null = null;

/**
 * The `fontEmbedCSS` option of the html-to-image capture: every ticket face as a data URL.
 * Without it the converter fetch()es the faces by address, which the host's web view refuses
 * for the pages' own scheme, and the picture falls back to a system font.
 */
export function getTicketFontEmbedCSS(): Promise<string> {
  embedCss ??= loadTicketFontFiles().then(
    (all) => all.map(fontFaceRule).join("\n"),
    (error: unknown) => {
      embedCss = null;
      throw error;
    },
  );
  return embedCss;
}

let documentFaces: Promise<void> | null = null;

/**
 * Adds the ticket faces to the document and waits until they are loaded, so that the ticket
 * is laid out (and measured) in the faces the capture draws it with. Never rejects: a ticket in
 * a fallback face still prints, and the next call tries again.
 */
export function ensureTicketFonts(): Promise<void> {
  if (typeof document === "undefined" || typeof FontFace === "undefined" || !document.fonts) {
    return Promise.resolve();
  }
  documentFaces ??= loadTicketFontFiles()
    .then(async (all) => {
      const faces = all.map(
        (file) =>
          new FontFace(file.family, `url(${file.dataUrl})`, {
            weight: String(file.weight),
            style: "normal",
            unicodeRange: file.unicodeRange,
          }),
      );
      for (const face of faces) document.fonts.add(face);
      await Promise.all(faces.map((face) => face.load()));
    })
    .catch((error: unknown) => {
      console.warn("[Printer] Ticket fonts could not be loaded:", error);
      documentFaces = null;
    });
  return documentFaces;
}
