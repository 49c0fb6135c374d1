import { useCallback, useEffect, useState } from "react";
import { useRolesStore } from "./rolesStore";
import { useUserStore } from "./userStore";

/** Permission checks for a component; every check is false until the component has mounted. */
export function usePermission(): {
  check: (x: string) => boolean;
  checkAny: (xs: readonly string[]) => boolean;
  isMounted: boolean;
} {
  const [isMounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  // Subscribing re-renders the caller when the user or the roles change.
  const currentUser = useUserStore((s) => s.currentUser);
  const version = useRolesStore((s) => s.version);
  const hasPermission = useUserStore((s) => s.hasPermission);
  const check = useCallback(
    (x: string) => isMounted && hasPermission(x),
    // currentUser and version invalidate the callback for memoised children.
    [isMounted, hasPermission, currentUser, version],
  );
  const checkAny = useCallback((xs: readonly string[]) => xs.some((x) => check(x)), [check]);
  return { check, checkAny, isMounted };
}
