// The theme first, so that it sits under every area's own style sheet.
import "./ui/theme.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { exposePrintingWhenAsked } from "./printing/printingTestHook";
import { App } from "./app/App";
import { loadAllLanguages, loadLanguage, useLanguageStore } from "./i18n/translation";
import { afterStartScreenDrawn } from "./shell/perf";
import { readStartKeysAhead } from "./shell/startupGate";
import "./printing/deviceManagerLoaders";

exposePrintingWhenAsked();
// The start page's first reads go out before its screen is drawn.
if (window.location.pathname === "/") readStartKeysAhead();

function render(): void {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

// A page that starts in a language other than English waits for its texts, so its first screen
// is in that language. The others load once the first screen is drawn: a ticket may be written
// in a language other than the screen's.
void loadLanguage(useLanguageStore.getState().language)
  .catch((error: unknown) => console.error("Could not load the language's texts:", error))
  .then(render);
afterStartScreenDrawn(() => void loadAllLanguages().catch(() => {}));
