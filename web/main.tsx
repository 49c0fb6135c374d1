// The theme first, so that it sits under every area's own style sheet.
import "./ui/theme.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { exposePrintingWhenAsked } from "./printing/printingTestHook";
import { App } from "./app/App";
import "./printing/deviceManagerLoaders";

exposePrintingWhenAsked();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
