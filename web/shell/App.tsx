import { createBrowserRouter, RouterProvider } from "react-router";
import { shellRouteObjects } from "./router";
import { appRoutes } from "./routes";
import "@fontsource/poppins/400.css";
import "@fontsource/poppins/600.css";
import "@fontsource/alexandria/400.css";
import "@fontsource/jetbrains-mono/400.css";
import "./shell.css";

const router = createBrowserRouter(shellRouteObjects(appRoutes));

export function App() {
  return <RouterProvider router={router} />;
}
