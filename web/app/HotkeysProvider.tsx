import { useEffect, useRef, type ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { useSettingsStore } from "../settings/useSettingsStore";
import { layoutSlots } from "./layoutSlots";
import { isTypingTarget, matchShortcut, SHORTCUT_ROUTES } from "../settings/hotkeys";

export function HotkeysProvider({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const path = useRef(pathname);
  path.current = pathname;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const { shortcuts, shortcutsEnabled } = useSettingsStore.getState();
      // The retail till takes every key for its own scanner and keyboard.
      if (!shortcutsEnabled || path.current.startsWith("/erp")) return;
      if (isTypingTarget(event.target)) return;
      const action = matchShortcut(shortcuts, event);
      if (!action) return;
      event.preventDefault();
      // The sign-in page has no menu of screens to offer.
      if (action === "open_more") {
        if (path.current !== "/") layoutSlots.openMoreMenu?.();
      } else if (SHORTCUT_ROUTES[action]) navigate(SHORTCUT_ROUTES[action]);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [navigate]);

  return <>{children}</>;
}
