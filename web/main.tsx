// The theme first, so that it sits under every area's own style sheet.
import "./ui/theme.css";
import { routePathOf } from "./shell/routePath";
import { startAhead } from "./shell/startAhead";

// A server terminal's start goes out from this small first script while the rest of the pages
// (libraries, screens, texts) still load: the data server's health wait is the start's longest
// step, and it needs none of them. The window opens at "/index.html", which is "/" too.
if (routePathOf(window.location.pathname) === "/") startAhead();
import("./app/startPages").catch((error: unknown) =>
  console.error("Could not load the pages:", error),
);
