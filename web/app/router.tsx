import type { RouteObject } from "react-router";
import { NotFoundPage } from "../shell/NotFoundPage";
import { RootLayout } from "./RootLayout";
import type { AppRoute } from "./routes";

/** The router's tree: every known route inside the root layout, anything else not found. */
export function shellRouteObjects(routes: readonly AppRoute[]): RouteObject[] {
  return [
    {
      element: <RootLayout />,
      children: [
        ...routes.map(({ path, page: Page }) => ({
          path,
          // Asset keys are case-sensitive, so routes are too.
          caseSensitive: true,
          element: Page ? <Page /> : <NotFoundPage />,
        })),
        { path: "*", element: <NotFoundPage /> },
      ],
    },
  ];
}
