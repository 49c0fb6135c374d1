import { Lock, ShieldAlert } from "lucide-react";
import { memo, useId } from "react";
import type { Permission, Scope } from "../shell/access/catalogue";
import { permissionLabel } from "../shell/access/rightNames";
import { useTranslation, type Translate } from "../i18n/translation";
import { Badge, Checkbox, Select } from "../ui";

export const SCOPES: readonly Scope[] = ["own", "branch", "all"];

export function moduleLabel(t: Translate, id: string, label: string): string {
  return t(`module.${id}`, label);
}

/** A permission stays listed when its label or its id holds the query. */
export function matchesQuery(t: Translate, p: Permission, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return permissionLabel(t, p).toLowerCase().includes(q) || p.id.includes(q);
}

/**
 * One permission's checkbox and label and, once granted, the data scope it reaches. Memoised:
 * a form lists every permission of the catalogue and typing a role's name must not redraw them.
 */
export const PermissionRow = memo(function PermissionRow({
  permission: p,
  on,
  disabled,
  mark,
  scope,
  onToggle,
  onScope,
}: {
  permission: Permission;
  on: boolean;
  disabled?: boolean;
  /** Comes from a parent role (locked), or differs from the member's role (custom). */
  mark?: "inherited" | "custom";
  scope: Scope | undefined;
  onToggle: (id: string) => void;
  onScope: (id: string, scope: Scope) => void;
}) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <div className="flex items-center gap-3 py-2">
      <Checkbox id={id} checked={on} disabled={disabled} onCheckedChange={() => onToggle(p.id)} />
      <label
        htmlFor={id}
        className="flex min-w-0 flex-1 cursor-pointer flex-col gap-0.5 text-sm peer-disabled:cursor-not-allowed"
      >
        <span className="flex flex-wrap items-center gap-1.5">
          {permissionLabel(t, p)}
          {p.sensitive ? (
            <ShieldAlert className="size-3.5 text-warning" aria-hidden="true" />
          ) : null}
          {mark === "inherited" ? (
            <Badge variant="secondary">
              <Lock aria-hidden="true" />
              {t("rbac.inherited", "inherited")}
            </Badge>
          ) : null}
          {mark === "custom" ? (
            <Badge variant="brand">{t("rbac.custom_badge", "custom")}</Badge>
          ) : null}
        </span>
        <span className="font-mono text-xs text-muted-foreground">{p.id}</span>
      </label>
      {on && p.scopes ? (
        <Select
          size="sm"
          className="w-36"
          aria-label={t("rbac.data_scope", "Data scope")}
          value={scope ?? "own"}
          onValueChange={(value) => onScope(p.id, value as Scope)}
          options={SCOPES.map((s) => ({ value: s, label: t(`rbac.scope_${s}`, s) }))}
        />
      ) : null}
    </div>
  );
});
