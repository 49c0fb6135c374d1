import { useEffect, useRef, useState, type ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { Spinner } from "../../ui";
import { useTranslation } from "../../i18n/translation";
import { pb, setSessionReset } from "../pb";
import {
  clearAllAuthState,
  isPublicRoute,
  SESSION_INVALID,
  useGuardStore,
  validateAccess,
} from "./sessionGuard";
import { useUserStore } from "./userStore";

export function LoadingSession() {
  const { t } = useTranslation();
  const label = t("common.loading_session", "Loading session…");
  return (
    <div
      className="fixed inset-0 z-overlay flex flex-col items-center justify-center gap-3 bg-background text-muted-foreground"
      role="status"
      aria-label={label}
      data-testid="session-loading"
    >
      <Spinner size="lg" />
      <p>{label}</p>
    </div>
  );
}

/** Renders a guarded page only while the data server still accepts the session. */
export function AuthProvider({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const isHydrated = useUserStore((s) => s.isHydrated);
  const currentUser = useUserStore((s) => s.currentUser);
  const [mounted, setMounted] = useState(false);
  const [state, setState] = useState<"checking" | "ok">("checking");
  const checkNumber = useRef(0);
  const pathRef = useRef(pathname);
  pathRef.current = pathname;

  useEffect(() => {
    setMounted(true);
    // The expiry hook then loads the start page afresh.
    setSessionReset(() => {
      clearAllAuthState();
      useGuardStore.getState().setBlockReason(SESSION_INVALID);
    });
  }, []);

  const isPublic = isPublicRoute(pathname);
  const userId = currentUser?.id ?? null;

  useEffect(() => {
    if (!mounted || !isHydrated) return;
    if (isPublic) {
      setState("ok");
      return;
    }
    const mine = ++checkNumber.current;
    setState("checking");
    void validateAccess().then((result) => {
      if (mine !== checkNumber.current) return;
      if (!result.ok) {
        useGuardStore.getState().setBlockReason(result.reason);
        navigate("/", { replace: true });
      } else if (!useUserStore.getState().currentUser) {
        navigate("/", { replace: true });
      } else {
        setState("ok");
      }
    });
  }, [mounted, isHydrated, isPublic, pathname, userId, navigate]);

  useEffect(() => {
    const recheck = () => {
      if (isPublicRoute(pathRef.current)) return;
      void validateAccess().then((result) => {
        if (result.ok) return;
        useGuardStore.getState().setBlockReason(result.reason);
        navigate("/", { replace: true });
      });
    };
    window.addEventListener("focus", recheck);
    // The store announces changes while it is still being written; check once it has settled.
    const stop = pb.authStore.onChange(() => queueMicrotask(recheck));
    return () => {
      window.removeEventListener("focus", recheck);
      stop();
    };
  }, [navigate]);

  if (!mounted || !isHydrated) return <LoadingSession />;
  if (isPublic) return <>{children}</>;
  if (state !== "ok") return <LoadingSession />;
  return <>{children}</>;
}
