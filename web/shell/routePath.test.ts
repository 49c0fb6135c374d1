import { describe, expect, it } from "vitest";
import { routePathOf } from "./routePath";

describe("routePathOf", () => {
  it.each([
    ["/", "/"],
    ["", "/"],
    ["/index.html", "/"],
    ["/index.html/", "/"],
    ["//", "/"],
    ["/pos", "/pos"],
    ["/pos/", "/pos"],
    ["/pos//", "/pos"],
    ["/pos/index.html", "/pos"],
    ["/pos/index.html/", "/pos"],
    ["/orders/view/index.html", "/orders/view"],
    ["/customers/view/financial-history/print/", "/customers/view/financial-history/print"],
    // Only a whole last segment named index.html is the route's page.
    ["/pos/myindex.html", "/pos/myindex.html"],
    ["/index.htm", "/index.htm"],
    ["/pos/index.html/extra", "/pos/index.html/extra"],
    ["/Pos/Index.html", "/Pos/Index.html"],
    ["/404", "/404"],
  ])("%s is the route %s", (pathname, route) => {
    expect(routePathOf(pathname)).toBe(route);
  });
});
