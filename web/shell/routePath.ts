/**
 * The route a location path stands for. The host's asset server answers
 * `/pos`, `/pos/` and `/pos/index.html` with the same page, and the window opens
 * at `/index.html`, so all of these name one route here too.
 */
export function routePathOf(pathname: string): string {
  const trimmed = pathname.replace(/\/+$/, "");
  const route = trimmed.endsWith("/index.html")
    ? trimmed.slice(0, -"/index.html".length).replace(/\/+$/, "")
    : trimmed;
  return route === "" ? "/" : route;
}
