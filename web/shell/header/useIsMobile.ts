import { useEffect, useState } from "react";

export const MOBILE_QUERY = "(max-width: 767px)";

/** Whether the window is narrow; no until mounted, and no where media queries are missing. */
export function useIsMobile(): boolean {
  const [mobile, setMobile] = useState(false);
  useEffect(() => {
    if (typeof window === "undefined" || typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(MOBILE_QUERY);
    const follow = () => setMobile(query.matches);
    follow();
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);
  return mobile;
}
