import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { exposePrintingWhenAsked } from "../printing/printingTestHook";
import { App } from "./App";
import { loadAllLanguages, loadLanguage, useLanguageStore } from "../i18n/translation";
import { loadActiveUsersAhead } from "../shell/access/signInForm";
import { updatePbUrl } from "../shell/pb";
import { afterStartScreenDrawn } from "../shell/perf";
import { startAheadAnswered } from "../shell/startAhead";
import "../printing/deviceManagerLoaders";

exposePrintingWhenAsked();
// The sign-in screen's staff list goes out as soon as the data server passes the wait begun as
// the pages loaded, while they mount; the gate, when it joins that wait, finds it asked for. The
// list is asked of the address the wait answered on, which the gate applies the same way.
void startAheadAnswered()?.then((address) => {
  if (address === null) return;
  updatePbUrl(address);
  loadActiveUsersAhead();
});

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
