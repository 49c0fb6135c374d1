import { useState } from "react";
import { useUserStore } from "../../shell/access/userStore";
import { useTranslation } from "../../i18n/translation";
import { Button, cn, Input, Popover, PopoverContent, PopoverTrigger } from "../../ui";
import { dayText, matchingUsers, type AuditPeriod } from "./drawerAudit";

export const PRESETS: [AuditPeriod, string][] = [
  ["today", "Today"],
  ["yesterday", "Yesterday"],
  ["7d", "Last 7 Days"],
  ["30d", "Last 30 Days"],
];
export const ALL_USERS = "";

type Range = { from: string; to: string };

/** The period button: four presets, or a custom first and last day applied together. */
export function AuditPeriodPicker({
  period,
  custom,
  onChoose,
}: {
  period: AuditPeriod;
  custom: Range;
  onChoose: (period: AuditPeriod, range?: Range) => void;
}) {
  const { t } = useTranslation();
  const today = dayText(new Date());
  const [draft, setDraft] = useState<Range>({ from: today, to: today });
  const [periodOpen, setPeriodOpen] = useState(false);
  const periodLabel =
    period === "custom"
      ? `${custom.from || "…"} → ${custom.to || "…"}`
      : t(`drawer_audit_range_${period}`, PRESETS.find(([p]) => p === period)?.[1] ?? "");
  return (
    <Popover open={periodOpen} onOpenChange={setPeriodOpen}>
      <PopoverTrigger asChild>
        <Button size="sm" variant="outline" data-testid="drawer-audit-period">
          {periodLabel}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-64 p-2">
        {PRESETS.map(([id, text]) => (
          <button
            key={id}
            type="button"
            className="block w-full rounded px-2 py-1.5 text-start text-sm hover:bg-muted"
            onClick={() => {
              onChoose(id);
              setPeriodOpen(false);
            }}
          >
            {t(`drawer_audit_range_${id}`, text)}
          </button>
        ))}
        <div className="mt-2 flex flex-col gap-2 border-t pt-2">
          <span className="text-xs font-medium">
            {t("drawer_audit_range_custom", "Custom Range")}
          </span>
          <Input
            type="date"
            size="sm"
            aria-label={t("drawer_audit_from", "From")}
            value={draft.from}
            max={draft.to || undefined}
            onChange={(e) => setDraft((d) => ({ ...d, from: e.target.value }))}
          />
          <Input
            type="date"
            size="sm"
            aria-label={t("drawer_audit_to", "To")}
            value={draft.to}
            min={draft.from || undefined}
            onChange={(e) => setDraft((d) => ({ ...d, to: e.target.value }))}
          />
          <Button
            size="sm"
            disabled={!draft.from || !draft.to}
            onClick={() => {
              onChoose("custom", draft);
              setPeriodOpen(false);
            }}
          >
            {t("drawer_audit_apply", "Apply")}
          </Button>
        </div>
      </PopoverContent>
    </Popover>
  );
}

/** The user button: a searchable list of the members, "All users" first. */
export function AuditUserPicker({
  userId,
  onChoose,
}: {
  userId: string;
  onChoose: (id: string) => void;
}) {
  const { t } = useTranslation();
  const users = useUserStore((s) => s.users);
  const [userOpen, setUserOpen] = useState(false);
  const [userSearch, setUserSearch] = useState("");
  const chosenUser = users.find((u) => u.id === userId);
  const userLabel = !userId
    ? t("drawer_audit_user_all", "All users")
    : chosenUser?.name || t("drawer_audit_user_unknown", "Unknown");
  const shownUsers = matchingUsers(users, userSearch);
  return (
    <Popover
      open={userOpen}
      onOpenChange={(open) => {
        setUserOpen(open);
        if (!open) setUserSearch("");
      }}
    >
      <PopoverTrigger asChild>
        <Button size="sm" variant="outline" data-testid="drawer-audit-user">
          {userLabel}
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-64 p-2">
        <Input
          size="sm"
          autoFocus
          placeholder={t("drawer_audit_user_search", "Search cashier…")}
          value={userSearch}
          onChange={(e) => setUserSearch(e.target.value)}
        />
        <div className="mt-2 max-h-60 overflow-auto">
          {[{ id: ALL_USERS, name: t("drawer_audit_user_all", "All users") }, ...shownUsers].map(
            (u) => (
              <button
                key={u.id || "all"}
                type="button"
                className={cn(
                  "block w-full rounded px-2 py-1.5 text-start text-sm hover:bg-muted",
                  u.id === userId && "font-semibold",
                )}
                onClick={() => {
                  onChoose(u.id);
                  setUserOpen(false);
                  setUserSearch("");
                }}
              >
                {u.name}
              </button>
            ),
          )}
          {shownUsers.length === 0 ? (
            <p className="px-2 py-1.5 text-sm text-muted-foreground">
              {t("drawer_audit_user_none", "No match")}
            </p>
          ) : null}
        </div>
      </PopoverContent>
    </Popover>
  );
}
