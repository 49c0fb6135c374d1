import { useEffect, type ReactNode } from "react";
import { useSettingsStore } from "../settings/useSettingsStore";

export function SafeAreaProvider({ children }: { children: ReactNode }) {
  const top = useSettingsStore((s) => s.safeAreaTop);
  const bottom = useSettingsStore((s) => s.safeAreaBottom);
  useEffect(() => {
    const root = document.documentElement.style;
    root.setProperty("--safe-area-top", `${top}px`);
    root.setProperty("--safe-area-bottom", `${bottom}px`);
  }, [top, bottom]);
  return <div className="flex min-h-screen flex-col pb-safe-bottom pt-safe-top">{children}</div>;
}
