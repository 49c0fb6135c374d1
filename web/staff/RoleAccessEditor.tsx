import { ChevronDown } from "lucide-react";
import { useMemo, useState } from "react";
import { MODULES, permissionsByModule, type Role, type Scope } from "../shell/access/catalogue";
import {
  effectiveSummary,
  resolveEffective,
  setPermissions,
  setScope,
  togglePermission,
  type EffectiveAccess,
  type Overrides,
} from "../shell/access/effective";
import { useTranslation } from "../i18n/translation";
import {
  Badge,
  Button,
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuTrigger,
  SearchInput,
} from "../ui";
import { Avatar } from "./Avatar";
import { PermissionList } from "./PermissionList";
import { matchesQuery, moduleLabel, PermissionRow } from "./PermissionRow";

const RESTRICTED_SHOWN = 6;

export function EffectiveAccessSummary({ access }: { access: EffectiveAccess }) {
  const { t } = useTranslation();
  const summary = effectiveSummary(access);
  const granted = summary.filter((m) => m.granted > 0);
  const restricted = summary
    .flatMap((m) => m.rows)
    .filter((r) => r.sensitive && !r.granted)
    .slice(0, RESTRICTED_SHOWN);
  return (
    <div className="flex flex-col gap-2 rounded-lg bg-muted/60 p-4" data-testid="effective-access">
      <h4 className="text-sm font-semibold">{t("rbac.effective_access", "Effective Access")}</h4>
      {granted.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {t(
            "rbac.no_access",
            "No permissions granted yet — assign a role or enable permissions above.",
          )}
        </p>
      ) : (
        <div className="flex flex-wrap gap-1.5">
          {granted.map((m) => (
            <Badge key={m.module} variant="outline" className="bg-background">
              {moduleLabel(t, m.module, m.label)} {m.granted}/{m.total}
            </Badge>
          ))}
        </div>
      )}
      {restricted.length > 0 ? (
        <>
          <h5 className="mt-1 text-xs font-semibold text-muted-foreground">
            {t("rbac.restricted", "Restricted")}
          </h5>
          <ul className="flex flex-col gap-0.5 text-xs text-destructive">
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
  const current = roles.find((r) => r.id === roleKey);
  const currentName = current?.name ?? t("rbac.custom", "Custom");
  const entries = [
    {
      id: "",
      name: t("rbac.custom", "Custom"),
      description: t("rbac.custom_desc", "No base role — permissions are set manually."),
      system: false,
    },
    ...roles,
  ];
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" size="sm" className="ps-1.5" data-testid="role-picker">
          <Avatar size="sm" name={currentName} />
          {currentName}
          <ChevronDown className="size-4 opacity-60" aria-hidden="true" />
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" className="max-h-80 w-72 overflow-y-auto">
        {entries.map((entry) => (
          <DropdownMenuCheckboxItem
            key={entry.id || "custom"}
            checked={entry.id === roleKey}
            onSelect={() => onChoose(entry.id)}
            className="items-start"
          >
            <Avatar size="sm" name={entry.name} />
            <span className="flex min-w-0 flex-1 flex-col">
              <span className="flex items-center gap-1.5">
                <bdi>{entry.name}</bdi>
                {entry.system ? (
                  <Badge variant="secondary">{t("rbac.system", "system")}</Badge>
                ) : null}
              </span>
              {entry.description ? (
                <small className="text-xs text-muted-foreground">
                  <bdi>{entry.description}</bdi>
                </small>
              ) : null}
            </span>
          </DropdownMenuCheckboxItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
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
  const toggle = (id: string) => change(togglePermission(id, roleAccess, overrides));
  const changeScope = (id: string, scope: Scope) => change(setScope(id, scope, overrides));

  return (
    <div className="flex flex-col gap-4" data-testid="role-access-editor">
      <div className="flex flex-wrap items-center gap-3">
        <span className="text-sm font-semibold">{t("rbac.role", "Role")}</span>
        <RolePicker
          roleKey={roleKey}
          roles={roles}
          onChoose={(key) => onChange({ roleKey: key, overrides: {} })}
        />
        <span className="text-sm text-muted-foreground" data-testid="permissions-count">
          {t("rbac.permissions_count", "{{count}} permissions", { count: shown.ids.size })}
          {customCount
            ? ` · ${t("rbac.custom_count", "{{count}} custom", { count: customCount })}`
            : ""}
        </span>
        <Button variant="link" size="sm" className="ms-auto" onClick={() => setExpanded((x) => !x)}>
          {expanded ? t("rbac.hide", "Hide") : t("rbac.customize", "Customize")}
        </Button>
      </div>
      {expanded ? (
        <div className="flex flex-col gap-3">
          <SearchInput
            placeholder={t("rbac.search_perms", "Search permissions…")}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
          <PermissionList
            groups={MODULES.map((mod) => {
              const all = permissionsByModule(mod.id);
              const kept = all.filter((p) => matchesQuery(t, p, query));
              const grantedKept = kept.filter((p) => shown.ids.has(p.id)).length;
              const allGranted = grantedKept === kept.length;
              return {
                module: mod,
                permissions: kept,
                aside: (
                  <>
                    <span className="text-xs text-muted-foreground">
                      {grantedKept}/{kept.length}
                    </span>
                    <Button
                      variant="link"
                      size="sm"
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
                    </Button>
                  </>
                ),
              };
            }).filter((group) => group.permissions.length > 0)}
            row={(p) => (
              <PermissionRow
                permission={p}
                on={shown.ids.has(p.id)}
                mark={custom.has(p.id) ? "custom" : undefined}
                scope={shown.scopes.get(p.id)}
                onToggle={toggle}
                onScope={changeScope}
              />
            )}
          />
        </div>
      ) : null}
      <EffectiveAccessSummary access={shown} />
    </div>
  );
}
