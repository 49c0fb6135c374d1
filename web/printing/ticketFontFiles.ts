// The faces of the image tickets and of Arabic text in PDFs, inlined as data URLs. The host's
// web view cannot fetch() the pages' own scheme, so neither the PDF renderer nor the picture
// capture may load a font by address. This module is imported on demand: its chunk is large.
import arabic400 from "@fontsource/noto-sans-arabic/files/noto-sans-arabic-arabic-400-normal.woff2?inline";
import arabic700 from "@fontsource/noto-sans-arabic/files/noto-sans-arabic-arabic-700-normal.woff2?inline";
import arabic900 from "@fontsource/noto-sans-arabic/files/noto-sans-arabic-arabic-900-normal.woff2?inline";
import inter400 from "@fontsource/inter/files/inter-latin-400-normal.woff2?inline";
import inter700 from "@fontsource/inter/files/inter-latin-700-normal.woff2?inline";
import inter900 from "@fontsource/inter/files/inter-latin-900-normal.woff2?inline";

export interface TicketFontFile {
  family: "Noto Sans Arabic" | "Inter";
  weight: 400 | 700 | 900;
  dataUrl: string;
  unicodeRange: string;
}

// The ranges the two subsets cover, so a browser picks each face only for its own characters.
const ARABIC_RANGE =
  "U+0600-06FF, U+0750-077F, U+0870-08FF, U+200C-200E, U+2010-2011, U+204F, U+2E41, U+FB50-FDFF, U+FE70-FEFC";
const LATIN_RANGE =
  "U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD";

export const TICKET_FONT_FILES: readonly TicketFontFile[] = [
  { family: "Noto Sans Arabic", weight: 400, dataUrl: arabic400, unicodeRange: ARABIC_RANGE },
  { family: "Noto Sans Arabic", weight: 700, dataUrl: arabic700, unicodeRange: ARABIC_RANGE },
  { family: "Noto Sans Arabic", weight: 900, dataUrl: arabic900, unicodeRange: ARABIC_RANGE },
  { family: "Inter", weight: 400, dataUrl: inter400, unicodeRange: LATIN_RANGE },
  { family: "Inter", weight: 700, dataUrl: inter700, unicodeRange: LATIN_RANGE },
  { family: "Inter", weight: 900, dataUrl: inter900, unicodeRange: LATIN_RANGE },
];
