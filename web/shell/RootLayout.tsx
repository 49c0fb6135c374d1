import { Suspense } from "react";
import { Navigate, Outlet, useLocation } from "react-router";
import { AuthProvider } from "./access/AuthProvider";
import { LoadingPage } from "./LoadingPage";
import { routePathOf } from "./routePath";

export function RootLayout() {
  const { pathname, search, hash } = useLocation();
  const route = routePathOf(pathname);
  // Settle on the canonical path so that pages compare one spelling of their route.
  if (route !== pathname) return <Navigate replace to={{ pathname: route, search, hash }} />;
  return (
    <Suspense fallback={<LoadingPage />}>
      <AuthProvider>
        <Outlet />
      </AuthProvider>
    </Suspense>
  );
}
