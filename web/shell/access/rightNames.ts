// A right as people read it: the role editor's label, and the reason a control it guards is off.
import type { Translate } from "../../i18n/translation";
import { getPermission, legacyIdFor, type Permission } from "./catalogue";

export function permissionLabel(t: Translate, p: Permission): string {
  return t(`perm.${p.id}`, p.label);
}

/**
 * Why a member may not use a control: the right it needs, named as the roles dialog names it,
 * and who can give it. `right` is a catalogue id or the legacy key the screens check.
 */
export function needsRight(t: Translate, right: string): string {
  const permission = getPermission(right) ?? getPermission(legacyIdFor(right) ?? "");
  return t("access.needs_right", "Needs {{right}}: ask a manager", {
    right: permission ? permissionLabel(t, permission) : right,
  });
}
