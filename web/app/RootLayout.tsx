import { Fragment, Suspense, type ComponentType, type ReactNode } from "react";
import { Navigate, Outlet, useLocation } from "react-router";
import { AuthProvider } from "../shell/access/AuthProvider";
import { ExitTextsSync } from "../shell/ExitTextsSync";
import { layoutSlots } from "./layoutSlots";
import { LoadingPage } from "../shell/LoadingPage";
import { AppErrorPage, ErrorBoundary, RouteErrorPage } from "../shell/providers/ErrorPages";
import { FontProvider } from "../shell/providers/FontProvider";
import { HotkeysProvider } from "./HotkeysProvider";
import { SafeAreaProvider } from "./SafeAreaProvider";
import { Toaster } from "../shell/providers/Toaster";
import { routePathOf } from "../shell/routePath";
import { PocketBaseInit } from "./PocketBaseInit";

function Slot({ component: Component }: { component?: ComponentType }) {
  return Component ? <Component /> : null;
}

function UpdateOverlaySlot({ children }: { children: ReactNode }) {
  const Overlay = layoutSlots.UpdateOverlay ?? Fragment;
  return <Overlay>{children}</Overlay>;
}

export function RootLayout() {
  const { pathname, search, hash } = useLocation();
  const route = routePathOf(pathname);
  // Settle on the canonical path so that pages compare one spelling of their route.
  if (route !== pathname) return <Navigate replace to={{ pathname: route, search, hash }} />;
  return (
    <ErrorBoundary fallback={(error, reset) => <AppErrorPage error={error} reset={reset} />}>
      <Suspense fallback={<LoadingPage />}>
        <FontProvider>
          <UpdateOverlaySlot>
            {/* Sync, backup notice and review banner run outside the guard, on sign-in too. */}
            <PocketBaseInit />
            <ExitTextsSync />
            <Slot component={layoutSlots.AutoBackupNotifier} />
            <Slot component={layoutSlots.ReviewBanner} />
            <AuthProvider>
              <HotkeysProvider>
                <SafeAreaProvider>
                  <Slot component={layoutSlots.AppHeader} />
                  <ErrorBoundary
                    resetKey={pathname}
                    fallback={(error, reset) => <RouteErrorPage error={error} reset={reset} />}
                  >
                    <Suspense fallback={<LoadingPage />}>
                      <Outlet />
                    </Suspense>
                  </ErrorBoundary>
                  <Slot component={layoutSlots.BottomNav} />
                  <Slot component={layoutSlots.MoreMenu} />
                </SafeAreaProvider>
              </HotkeysProvider>
            </AuthProvider>
            <Toaster />
          </UpdateOverlaySlot>
        </FontProvider>
      </Suspense>
    </ErrorBoundary>
  );
}
