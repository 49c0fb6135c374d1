import { DirectionProvider } from "@radix-ui/react-direction";
import { useEffect, type ReactNode } from "react";
import { isRightToLeft, useLanguageStore } from "../../i18n/translation";

/** Writing direction, language and font of the whole document follow the language at once. */
export function applyLanguageToDocument(
  language: string,
  root: HTMLElement = document.documentElement,
) {
  const rtl = isRightToLeft(language);
  root.dir = rtl ? "rtl" : "ltr";
  root.lang = language;
  root.style.setProperty("--font-current", rtl ? "var(--font-alexandria)" : "var(--font-poppins)");
}

/** Also tells the kit's primitives the direction, so arrow keys and menus mirror in Arabic. */
export function FontProvider({ children }: { children: ReactNode }) {
  const language = useLanguageStore((s) => s.language);
  useEffect(() => applyLanguageToDocument(language), [language]);
  return (
    <DirectionProvider dir={isRightToLeft(language) ? "rtl" : "ltr"}>{children}</DirectionProvider>
  );
}
