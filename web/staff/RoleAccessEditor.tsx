import * as Popover from "@radix-ui/react-popover";
import { Check, ChevronDown, ShieldAlert } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import {
  MODULES,
  permissionsByModule,
  type Permission,
  type Role,
  type Scope,
} from "../shell/access/catalogue";
import {
  effectiveSummary,
  resolveEffective,
  setPermissions,
  setScope,
  togglePermission,
  type EffectiveAccess,
  type Overrides,
} from "../shell/access/effective";
import { useTranslation, type Translate } from "../shell/i18n";

export const SCOPES: readonly Scope[] = ["own", "branch", "all"];
const RESTRICTED_SHOWN = 6;

export function permissionLabel(t: Translate, p: Permission): string {
  return t(`perm.${p.id}`, p.label);
}

export function moduleLabel(t: Translate, id: string, label: string): string {
  return t(`module.${id}`, label);
}

/** One permission's checkbox and label and, once granted, the data scope it reaches. */
export function PermissionRow({
  permission: p,
  on,
  disabled,
  badge,
  scope,
  onToggle,
  onScope,
}: {
  permission: Permission;
  on: boolean;
  disabled?: boolean;
  badge: ReactNode;
  scope: Scope | undefined;
  onToggle: () => void;
  onScope: (scope: Scope) => void;
}) {
  const { t } = useTranslation();
  return (
    <label className="stf-perm">
      <input type="checkbox" checked={on} disabled={disabled} onChange={onToggle} />
      <span className="stf-perm-text">
        <span>
          {permissionLabel(t, p)}
          {p.sensitive ? <ShieldAlert size={12} aria-hidden="true" /> : null}
          {badge}
        </span>
        <small>{p.id}</small>
      </span>
      {on && p.scopes ? (
        <select
          title={t("rbac.data_scope", "Data scope")}
          value={scope ?? "own"}
          onChange={(e) => onScope(e.target.value as Scope)}
        >
          {SCOPES.map((s) => (
            <option key={s} value={s}>
              {t(`rbac.scope_${s}`, s)}
            </option>
          ))}
        </select>
      ) : null}
    </label>
  );
}

/** A permission stays listed when its label or its id holds the query. */
export function matchesQuery(t: Translate, p: Permission, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  return permissionLabel(t, p).toLowerCase().includes(q) || p.id.includes(q);
}

const initialUpper = (text: string) => (text ? text.charAt(0).toUpperCase() : "?");

export function EffectiveAccessSummary({ access }: { access: EffectiveAccess }) {
  const { t } = useTranslation();
  const summary = effectiveSummary(access);
  const granted = summary.filter((m) => m.granted > 0);
  const restricted = summary
    .flatMap((m) => m.rows)
    .filter((r) => r.sensitive && !r.granted)
    .slice(0, RESTRICTED_SHOWN);
  return (
    <div className="stf-summary" data-testid="effective-access">
      <h4>{t("rbac.effective_access", "Effective Access")}</h4>
      {granted.length === 0 ? (
        <p className="stf-muted">{t("rbac.no_access", "No permissions granted yet.")}</p>
      ) : (
        <div className="stf-chips">
          {granted.map((m) => (
            <span key={m.module} className="stf-chip">
              {moduleLabel(t, m.module, m.label)} {m.granted}/{m.total}
            </span>
          ))}
        </div>
      )}
      {restricted.length > 0 ? (
        <>
          <h5>{t("rbac.restricted", "Restricted")}</h5>
          <ul className="stf-restricted">
            {restricted.map((r) => (
              <li key={r.id}>✕ {t(`perm.${r.id}`, r.label)}</li>
            ))}
          </ul>
        </>
      ) : null}
    </div>
  );
}

function RolePicker({
  roleKey,
  roles,
  onChoose,
}: {
  roleKey: string;
  roles: readonly Role[];
  onChoose: (key: string) => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const current = roles.find((r) => r.id === roleKey);
  const entries = [
    {
      id: "",
      name: t("rbac.custom", "Custom"),
      description: t("rbac.custom_desc", ""),
      system: false,
    },
    ...roles,
  ];
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger className="stf-picker" data-testid="role-picker">
        <span className="stf-initial">
          {initialUpper(current?.name ?? t("rbac.custom", "Custom"))}
        </span>
        <span>{current?.name ?? t("rbac.custom", "Custom")}</span>
        <ChevronDown size={14} aria-hidden="true" />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content className="stf-popover" align="start" sideOffset={4}>
          {entries.map((entry) => (
            <button
              key={entry.id || "custom"}
              type="button"
              role="option"
              aria-selected={entry.id === roleKey}
              className="stf-option"
              onClick={() => {
                onChoose(entry.id);
                setOpen(false);
              }}
            >
              <span className="stf-initial">{initialUpper(entry.name)}</span>
              <span className="stf-option-text">
                <span>
                  {entry.name}
                  {entry.system ? (
                    <em className="stf-badge">{t("rbac.system", "system")}</em>
                  ) : null}
                </span>
                {entry.description ? <small>{entry.description}</small> : null}
              </span>
              {entry.id === roleKey ? <Check size={14} aria-hidden="true" /> : null}
            </button>
          ))}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** A member's role and personal overrides, with the access they give. */
export function RoleAccessEditor({
  roleKey,
  overrides,
  roles,
  onChange,
}: {
  roleKey: string;
  overrides: Overrides;
  roles: readonly Role[];
  onChange: (next: { roleKey: string; overrides: Overrides }) => void;
}) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  const [query, setQuery] = useState("");
  const roleAccess = useMemo(() => resolveEffective(roleKey, roles), [roleKey, roles]);
  const shown = useMemo(
    () => resolveEffective(roleKey, roles, overrides),
    [roleKey, roles, overrides],
  );
  const customCount = (overrides.grant?.length ?? 0) + (overrides.revoke?.length ?? 0);
  const custom = new Set([...(overrides.grant ?? []), ...(overrides.revoke ?? [])]);
  const change = (next: Overrides) => onChange({ roleKey, overrides: next });

  return (
    <div className="stf-access" data-testid="role-access-editor">
      <div className="stf-access-head">
        <span className="stf-label">{t("rbac.role", "Role")}</span>
        <RolePicker
          roleKey={roleKey}
          roles={roles}
          onChoose={(key) => onChange({ roleKey: key, overrides: {} })}
        />
        <span className="stf-muted" data-testid="permissions-count">
          {t("rbac.permissions_count", "{{count}} permissions", { count: shown.ids.size })}
          {customCount
            ? ` · ${t("rbac.custom_count", "{{count}} custom", { count: customCount })}`
            : ""}
        </span>
        <button type="button" className="stf-link" onClick={() => setExpanded((x) => !x)}>
          {expanded ? t("rbac.hide", "Hide") : t("rbac.customize", "Customize")}
        </button>
      </div>
      {expanded ? (
        <div className="stf-perm-list">
          <input
            className="stf-input"
            placeholder={t("rbac.search_perms", "Search permissions…")}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
          {MODULES.map((mod) => {
            const all = permissionsByModule(mod.id);
            const kept = all.filter((p) => matchesQuery(t, p, query));
            if (kept.length === 0) return null;
            const grantedKept = kept.filter((p) => shown.ids.has(p.id)).length;
            const allGranted = grantedKept === kept.length;
            return (
              <section key={mod.id} className="stf-module" data-module={mod.id}>
                <div className="stf-module-head">
                  <strong>{moduleLabel(t, mod.id, mod.label)}</strong>
                  <span className="stf-muted">
                    {grantedKept}/{kept.length}
                  </span>
                  <button
                    type="button"
                    className="stf-link"
                    onClick={() =>
                      change(
                        setPermissions(
                          all.map((p) => p.id),
                          !allGranted,
                          roleAccess,
                          overrides,
                        ),
                      )
                    }
                  >
                    {allGranted ? t("rbac.clear", "Clear") : t("rbac.select_all", "Select all")}
                  </button>
                </div>
                {kept.map((p) => (
                  <PermissionRow
                    key={p.id}
                    permission={p}
                    on={shown.ids.has(p.id)}
                    badge={
                      custom.has(p.id) ? (
                        <em className="stf-badge">{t("rbac.custom_badge", "custom")}</em>
                      ) : null
                    }
                    scope={shown.scopes.get(p.id)}
                    onToggle={() => change(togglePermission(p.id, roleAccess, overrides))}
                    onScope={(scope) => change(setScope(p.id, scope, overrides))}
                  />
                ))}
              </section>
            );
          })}
        </div>
      ) : null}
      <EffectiveAccessSummary access={shown} />
    </div>
  );
}
