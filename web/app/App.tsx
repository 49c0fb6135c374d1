import { createBrowserRouter, RouterProvider } from "react-router";
import { shellRouteObjects } from "./router";
import { appRoutes } from "./routes";

const router = createBrowserRouter(shellRouteObjects(appRoutes));

export function App() {
  return <RouterProvider router={router} />;
}
